// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere renum FILE_A FILE_B`: contact A's history folded into B's
// under B's number, as the ReNum export does it.

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "command_util.h"
#include "commands/commands.h"
#include "console.h"
#include "ops/renum.h"
#include "tovalmere.h"

namespace tovalmere {

namespace {

struct RenumOptions {
  std::string file_a, file_b;
};

int RunRenum(FileSystem* fs, const RenumOptions& o, Console* console) {
  int32_t contact_a = 0, contact_b = 0;
  for (const auto& [path, contact] : {std::make_pair(&o.file_a, &contact_a),
                                      std::make_pair(&o.file_b, &contact_b)}) {
    if (!ContactOfPath(*path, fs->Separator(), contact)) {
      // The events are given the number the name holds: no name, no number.
      PrintError(console, *path, "the file name is no contact number");
      return kExitUsage;
    }
  }
  if (NativePath(o.file_a) == NativePath(o.file_b)) {
    PrintError(console, o.file_a, "is both files; name two different ones");
    return kExitUsage;
  }
  for (const std::string* path : {&o.file_a, &o.file_b}) {
    std::unique_ptr<BufferedFile> file;
    if (!OpenOrdinaryHistory(fs, *path, {"; nothing changed", "protected history; nothing changed"},
                             console, &file)) {
      return kExitFailed;
    }
  }

  switch (RenumberContact(fs, NativePath(o.file_a), NativePath(o.file_b))) {
    case TOVALMERE_RENUM_OK:
      *console->out << o.file_a << ": merged into " << o.file_b
                    << ", its contact's messages now under number " << UinText(contact_b)
                    << '\n';
      return kExitOk;
    case TOVALMERE_RENUM_NO_FILE:
      PrintError(console, o.file_a + ", " + o.file_b,
                 "cannot both be opened for reading and writing (read-only?); nothing changed");
      return kExitFailed;
    case TOVALMERE_RENUM_OUT_OF_ORDER:
      PrintError(console, o.file_b,
                 "the histories could not be put in time order; the files are as the last "
                 "rewrite left them");
      return kExitFailed;
    default:
      PrintError(console, o.file_b, "the merged history could not be written; it is as it was");
      return kExitFailed;
  }
}

}  // namespace

CommandRun AddRenumCommand(CLI::App* command) {
  DescribeCommand(command, "fold one contact's history into another's",
                  "Merges the history FILE_A into FILE_B, giving FILE_A's contact's messages "
                  "the number of FILE_B's name. FILE_A is not changed, except that it is put "
                  "in order if it is out of time order.");
  auto o = std::make_shared<RenumOptions>();
  command->add_option("FILE_A", o->file_a, "the history merged from")->required();
  command->add_option("FILE_B", o->file_b, "the history merged into")->required();
  return RunWith(o, RunRenum);
}

}  // namespace tovalmere
