// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// tovalmere restore: brings a backup's messages back into its history.
// The backup is merged in like another account's history of the same
// contact, so that nothing the history gained since is lost either, and
// the history as it was is kept as a backup in turn.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "history/history_files.h"
#include "history/probe.h"
#include "history/replacement.h"
#include "history/turn.h"
#include "ops/merge_until_ordered.h"

namespace tovalmere {

namespace {

struct RestoreOptions {
  std::string backup;
};

// "42.bak" or "42.bak7" -> "42"; false for a name that is no backup's.
bool HistoryOfBackup(const std::string& backup, std::string* history) {
  const size_t at = backup.rfind(".bak");
  if (at == std::string::npos || at == 0) return false;
  for (size_t i = at + 4; i < backup.size(); ++i) {
    if (backup[i] < '0' || backup[i] > '9') return false;
  }
  *history = backup.substr(0, at);
  return true;
}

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

  if (!fs->Exists(history)) {
    // Nothing to merge with: the backup's copy takes the name.
    const std::string working = history + kWorkingSuffix;
    Status s = fs->Copy(backup, working);
    ReplaceOptions replace;
    replace.expect_absent = true;
    if (s.ok()) s = ReplaceFile(fs, working, history, replace, nullptr);
    if (!s.ok()) {
      fs->Remove(working);
      PrintError(console, history_path,
                 "could not be made from the backup: " + s.ToString());
      return kExitFailed;
    }
    *console->out << history_path << ": made anew from " << o.backup << '\n';
    return kExitOk;
  }
  if (!OpenOrdinaryHistory(fs, history_path, refusal, console, &file))
    return kExitFailed;
  file.reset();

  // The merge reads a copy of the backup, so that putting it in order
  // never changes the backup itself.
  const std::string scratch = backup + kWorkingSuffix;
  Status s = fs->Copy(backup, scratch);
  if (!s.ok()) {
    fs->Remove(scratch);
    PrintError(console, o.backup, "cannot be read: " + s.ToString());
    return kExitFailed;
  }
  // The history's turn, from keeping it to merging into it.
  std::unique_ptr<TurnLock> turn;
  s = TakeHistoryTurn(fs, history, &turn);
  if (!s.ok()) {
    fs->Remove(scratch);
    PrintError(console, history_path, "is busy: " + s.ToString());
    return kExitFailed;
  }
  const std::string kept = FreeBackupName(fs, history);
  s = fs->KeepAs(history, kept);
  if (!s.ok()) {
    fs->Remove(scratch);
    PrintError(console, history_path,
               "cannot be kept as a backup: " + s.ToString());
    return kExitFailed;
  }
  THistPairInfo info{};
  info.KindA = info.KindB = kKindOrdinary;  // the owners stay as they are
  MergeOutcome m = MergeUntilOrdered(fs, scratch, history, &info);
  fs->Remove(scratch);
  std::vector<Backup> backups;
  for (const Backup& b : m.backups) {
    if (b.path == scratch) {
      fs->Remove(b.backup);  // of the scratch copy: the backup itself is whole
    } else {
      backups.push_back(b);
    }
  }
  if (m.kind != MergeOutcome::kMerged) {
    PrintError(console, history_path,
               m.kind == MergeOutcome::kOutOfOrder
                   ? std::string("the two could not be put in time order")
                   : "could not be merged: " + m.status.ToString());
    return kExitFailed;
  }
  *console->out << history_path << ": " << info.AddedCount
                << (info.AddedCount == 1 ? " message" : " messages") << " of "
                << o.backup << " merged back in (" << info.FilteredCount
                << " already there); the file as "
                << "it was is kept as " << SystemTextToUtf8(kept) << '\n';
  PrintBackups(console, backups);
  return kExitOk;
}

}  // namespace

CommandRun AddRestoreCommand(CLI::App* command) {
  DescribeCommand(
      command, "merge a backup back into its history",
      "Merges the backup NAME.bak (or NAME.bakN) that a change kept beside the "
      "history NAME back into it, leaving out the messages it already has. The "
      "history as it was is kept as a backup in turn; the backup stays as it "
      "is. "
      "Bytes of the backup that are no complete message (the damage that made "
      "the "
      "change keep it) are left out again.");
  auto o = std::make_shared<RestoreOptions>();
  command->add_option("BACKUP", o->backup, "the backup file")->required();
  return RunWith(o, RunRestore);
}

}  // namespace tovalmere
