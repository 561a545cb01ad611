// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// tovalmere restore: brings a backup's messages back into its history
// (ops/restore_backup.h does it); this checks the names and says how it
// went.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "history/replacement.h"
#include "ops/restore_backup.h"

namespace tovalmere {

namespace {

struct RestoreOptions {
  std::string backup;
};

int RunRestore(FileSystem* fs, const RestoreOptions& o, Console* console) {
  std::string history_path;
  if (!HistoryOfBackup(o.backup, &history_path)) {
    PrintError(console, o.backup,
               "is no backup's name (NAME.bak or NAME.bakN)");
    return kExitUsage;
  }
  const Refusal refusal = {"; nothing restored",
                           "protected history; nothing restored"};
  std::unique_ptr<BufferedReader> file;
  if (!OpenOrdinaryHistory(fs, o.backup, refusal, console, &file))
    return kExitFailed;
  file.reset();
  const std::string backup = NativePath(o.backup);
  const std::string history = NativePath(history_path);
  if (fs->Exists(history)) {
    if (!OpenOrdinaryHistory(fs, history_path, refusal, console, &file))
      return kExitFailed;
    file.reset();
  }

  const RestoreOutcome r = RestoreBackup(fs, backup, history);
  switch (r.kind) {
    case RestoreOutcome::kMadeAnew:
      *console->out << history_path << ": made anew from " << o.backup << '\n';
      return kExitOk;
    case RestoreOutcome::kNotMade:
      PrintError(console, history_path,
                 "could not be made from the backup: " + r.status.ToString());
      return kExitFailed;
    case RestoreOutcome::kUnreadable:
      PrintError(console, o.backup, "cannot be read: " + r.status.ToString());
      return kExitFailed;
    case RestoreOutcome::kNotKept:
      PrintError(console, history_path,
                 "cannot be kept as a backup: " + r.status.ToString());
      return kExitFailed;
    case RestoreOutcome::kBusy:
      PrintError(console, history_path, "is busy: " + r.status.ToString());
      return kExitFailed;
    case RestoreOutcome::kOutOfOrder:
      PrintError(console, history_path,
                 "the two could not be put in time order");
      return kExitFailed;
    case RestoreOutcome::kNotMerged:
      PrintError(console, history_path,
                 "could not be merged: " + r.status.ToString());
      return kExitFailed;
    case RestoreOutcome::kMerged:
      break;
  }
  if (r.kept.empty()) {
    *console->out << history_path << ": nothing of " << o.backup
                  << " to merge back in (" << r.filtered
                  << " already there); left as it was, no backup made\n";
    PrintBackups(console, r.backups);
    return kExitOk;
  }
  *console->out << history_path << ": " << r.added
                << (r.added == 1 ? " message" : " messages") << " of "
                << o.backup << " merged back in (" << r.filtered
                << " already there); the file as "
                << "it was is kept as " << r.kept << '\n';
  PrintBackups(console, r.backups);
  return kExitOk;
}

}  // namespace

CommandRun AddRestoreCommand(CLI::App* command) {
  DescribeCommand(
      command, "merge a backup back into its history",
      "Merges the backup NAME.bak (or NAME.bakN) that a change kept beside the "
      "history NAME back into it, leaving out the messages it already has. The "
      "history as it was is kept as a backup in turn, unless nothing was added; "
      "the backup stays as it is. "
      "Bytes of the backup that are no complete message (the damage that made "
      "the "
      "change keep it) are left out again.");
  auto o = std::make_shared<RestoreOptions>();
  command->add_option("BACKUP", o->backup, "the backup file")->required();
  return RunWith(o, RunRestore);
}

}  // namespace tovalmere
