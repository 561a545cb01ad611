// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Workload 10r: the tool's HTML export into its earlier export after one
// new message in one of the account's contacts, against the first HTML
// export of the same account.

#include <unistd.h>

#include <sstream>
#include <vector>

#include "bench_util.h"
#include "commands/export_command.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "platform/file_system.h"
#include "workloads.h"

namespace tovalmere {
namespace bench {

namespace {

// The account under folder: second names of the shared histories, but for
// the one that changes, a copy of its own.
void MakeAccount(const std::string& source,
                 const std::vector<std::string>& names,
                 const std::string& changed, const std::string& folder) {
  if (Exists(folder + "/" + changed)) return;
  RemoveTree(folder);
  MakeFolders(folder);
  for (const std::string& name : names) {
    const std::string from = source + "/" + name, to = folder + "/" + name;
    if (name == changed || ::link(from.c_str(), to.c_str()) != 0)
      CopyFileBlocks(from, to, false);
  }
}

// One message at the end of the history, as a client appends it.
void AppendMessage(const std::string& path) {
  std::string text = "one more message";
  const int32_t sender = kSourceOwner;
  const double time = 50000 + static_cast<double>(FileSize(path) % 1000) / 7;
  THistEvent e = NewEvent(1, sender, time, static_cast<int32_t>(text.size()));
  ScrambleText(&text[0], text.size(), sender);
  std::string bytes = ReadWholeFile(path);
  bytes.append(reinterpret_cast<const char*>(&e), kEventHeadSize);
  bytes += text;
  WriteWholeFile(path, bytes);
}

}  // namespace

void AddHtmlExportAgain(const Layout& layout, const DataSizes& sizes,
                        Suite* suite) {
  const std::string source = layout.Accounts(true, true);
  const std::string account = layout.Work("html-again-account");
  const std::string out = layout.Work("html-again");
  const std::string first = layout.Work("html-again-first");
  const std::vector<std::string> names = FilesIn(source);
  const size_t want = names.size();
  if (names.empty()) return;
  const std::string changed = names[names.size() / 2];
  Comparison c;
  c.id = "10r";
  c.subject.title = "HTML export again, 1 new message in 1 of " +
                    std::to_string(sizes.contacts) + " contacts";
  c.subject.prepare = [=] {
    MakeAccount(source, names, changed, account);
    if (!Exists(out)) RunHtmlExport(account, out, want);
    AppendMessage(account + "/" + changed);
    SyncAll();
  };
  c.subject.run = [account, out, want] { RunHtmlExport(account, out, want); };
  c.reference.title = "the first HTML export of the account";
  c.reference.prepare = [=] {
    MakeAccount(source, names, changed, account);
    RemoveTree(first);
    SyncAll();
  };
  c.reference.run = [account, first, want] {
    RunHtmlExport(account, first, want);
  };
  c.limit = 0.3;
  suite->comparisons.push_back(std::move(c));
}

}  // namespace bench
}  // namespace tovalmere
