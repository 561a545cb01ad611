// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere names FOLDER`: the template of a names file (--names) for an
// account: the owner's number first, then every contact's, names blank.

#include <CLI/CLI.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "account/account_folder.h"
#include "account/history_walk.h"
#include "cli/console.h"
#include "commands/commands.h"

namespace tovalmere {

namespace {

struct NamesOptions {
  std::string folder;
};

int RunNames(FileSystem* fs, const NamesOptions& o, Console* console) {
  std::vector<AccountEntry> entries;
  const Status listed = ListAccount(fs, o.folder, nullptr, &entries);
  if (!listed.ok()) {
    PrintError(console, "", listed.ToString());
    return kExitFailed;
  }
  // The owner sends the messages that go out; only as much of each history
  // is read as it takes to meet one.
  std::vector<uint32_t> owners;
  std::set<uint32_t> seen;
  bool failed = false;
  WalkOptions options;
  options.text = WalkOptions::Text::kNone;
  for (const AccountEntry& e : entries) {
    HistoryKind kind;
    std::string why;
    std::unique_ptr<HistoryWalk> walk;
    const Status s = HistoryWalk::Open(fs, e.native_path, true, e.contact,
                                       options, &kind, &why, &walk);
    if (!s.ok()) {
      PrintError(console, e.path, "cannot be read: " + s.ToString());
      failed = true;
    }
    if (!walk) continue;
    WalkPiece piece;
    while (walk->Next(&piece)) {
      if (piece.kind == WalkPiece::Kind::kEvent && !piece.incoming) {
        const uint32_t owner = static_cast<uint32_t>(piece.sender);
        if (seen.insert(owner).second) owners.push_back(owner);
        break;
      }
    }
  }
  std::ostream& out = *console->out;
  out << "number,name\n";
  for (uint32_t owner : owners) out << owner << ",\n";
  for (const AccountEntry& e : entries) {
    if (seen.insert(static_cast<uint32_t>(e.contact)).second)
      out << static_cast<uint32_t>(e.contact) << ",\n";
  }
  out.flush();
  return failed ? kExitFailed : kExitOk;
}

}  // namespace

CommandRun AddNamesCommand(CLI::App* command) {
  DescribeCommand(
      command, "write a names file to fill in, for --names",
      "Writes to standard output a CSV file of number,name rows: the "
      "account's owner (the sender of its outgoing messages) first, then "
      "the number of every history of FOLDER, the names left blank. Fill "
      "them in and give the file to dump, export, search or stats with "
      "--names FILE; a row left blank names nobody.");
  auto o = std::make_shared<NamesOptions>();
  command->add_option("FOLDER", o->folder, "the account's history folder")
      ->required();
  return RunWith(o, RunNames);
}

}  // namespace tovalmere
