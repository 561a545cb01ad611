// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/restore_backup.h"

#include <cstring>
#include <memory>
#include <vector>

#include "history/history_files.h"
#include "history/turn.h"
#include "ops/merge_until_ordered.h"

namespace tovalmere {

namespace {

// True when the files at a and b hold the same bytes; false also when
// either cannot be read through.
bool SameBytes(FileSystem* fs, const std::string& a, const std::string& b) {
  std::unique_ptr<RawFile> fa, fb;
  uint64_t size_a = 0, size_b = 0;
  if (!fs->OpenExisting(a, Access::kRead, Share::kReadWrite, &fa).ok() ||
      !fs->OpenExisting(b, Access::kRead, Share::kReadWrite, &fb).ok() ||
      !fa->Size(&size_a).ok() || !fb->Size(&size_b).ok() || size_a != size_b)
    return false;
  std::vector<char> ba(64 * 1024), bb(64 * 1024);
  for (uint64_t at = 0; at < size_a;) {
    size_t got_a = 0, got_b = 0;
    if (!fa->Read(ba.data(), ba.size(), &got_a).ok() ||
        !fb->Read(bb.data(), got_a, &got_b).ok() || got_a == 0 ||
        got_a != got_b || std::memcmp(ba.data(), bb.data(), got_a) != 0)
      return false;
    at += got_a;
  }
  fa->Close();
  fb->Close();
  return true;
}

}  // namespace

RestoreOutcome RestoreBackup(FileSystem* fs, const std::string& backup,
                             const std::string& history) {
  RestoreOutcome outcome;
  if (!fs->Exists(history)) {
    // Nothing to merge with: the backup's copy takes the name.
    const std::string working = history + kWorkingSuffix;
    Status s = fs->Copy(backup, working);
    ReplaceOptions replace;
    replace.expect_absent = true;
    if (s.ok()) s = ReplaceFile(fs, working, history, replace, nullptr);
    if (!s.ok()) fs->Remove(working);
    outcome.kind = s.ok() ? RestoreOutcome::kMadeAnew : RestoreOutcome::kNotMade;
    outcome.status = s;
    return outcome;
  }

  // The merge reads a copy of the backup, so that putting it in order
  // never changes the backup itself.
  const std::string scratch = backup + kWorkingSuffix;
  Status s = fs->Copy(backup, scratch);
  if (!s.ok()) {
    fs->Remove(scratch);
    outcome.kind = RestoreOutcome::kUnreadable;
    outcome.status = s;
    return outcome;
  }
  // The history's turn, from keeping it to merging into it.
  std::unique_ptr<TurnLock> turn;
  s = TakeHistoryTurn(fs, history, &turn);
  if (!s.ok()) {
    fs->Remove(scratch);
    outcome.kind = RestoreOutcome::kBusy;
    outcome.status = s;
    return outcome;
  }
  outcome.kept = FreeBackupName(fs, history);
  s = fs->KeepAs(history, outcome.kept);
  if (!s.ok()) {
    fs->Remove(scratch);
    outcome.kind = RestoreOutcome::kNotKept;
    outcome.status = s;
    return outcome;
  }
  THistPairInfo info{};
  info.KindA = info.KindB = kKindOrdinary;  // the owners stay as they are
  MergeOutcome m = MergeUntilOrdered(fs, scratch, history, &info);
  fs->Remove(scratch);
  for (const Backup& b : m.backups) {
    if (b.path == scratch) {
      fs->Remove(b.backup);  // of the scratch copy: the backup itself is whole
    } else {
      outcome.backups.push_back(b);
    }
  }
  outcome.status = m.status;
  outcome.added = info.AddedCount;
  outcome.filtered = info.FilteredCount;
  outcome.kind = m.kind == MergeOutcome::kMerged       ? RestoreOutcome::kMerged
                 : m.kind == MergeOutcome::kOutOfOrder ? RestoreOutcome::kOutOfOrder
                                                       : RestoreOutcome::kNotMerged;
  // A merge that added nothing and left the history byte for byte as it
  // was needs no backup of it: the history is that backup.
  if (outcome.kind == RestoreOutcome::kMerged && outcome.added == 0 &&
      outcome.backups.empty() && SameBytes(fs, history, outcome.kept) &&
      fs->Remove(outcome.kept).ok()) {
    outcome.kept.clear();
  }
  return outcome;
}

}  // namespace tovalmere
