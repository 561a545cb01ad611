// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Merging one contact's history (the source) into another history file (the
// target) in one streaming pass: both files are read front to back at once,
// one event of each held at a time, and every event is written to
// target + ".tmp" as soon as its place is known. Where both files hold events
// of one Time, the source's events of that Time are held until the target's
// have been read: memory grows with the longest such run, not with the files.

#ifndef TOVALMERE_OPS_MERGE_HISTORY_FILES_H_
#define TOVALMERE_OPS_MERGE_HISTORY_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "history/group_commit.h"
#include "history/probe.h"
#include "history/replacement.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

enum MergeResult : uint8_t {
  MergeOk = 0,           // the target holds the merged events
  SourceOutOfOrder = 1,  // a source event is earlier than the one before it
  TargetOutOfOrder = 2,  // a target event is earlier than the one before it
};

// Merges source into target by Time. A source event is a duplicate when the
// target holds the same message at the same Time: the same sender (after the
// owner change below), the same EventClass and the same text bytes, each
// target event standing for one source event at most. A duplicate is dropped
// and counted in info->FilteredCount; every other source event is written
// and counted in info->AddedCount (both counts are zeroed first). Among
// events of one Time the target's come first, in their order, then the
// source's that were added, in theirs. Untimed (MsgType 6) events of both
// files are fitted between their neighbours, compared by the fitted time and
// written as MsgType 4. When info->OwnersDiffer, source events sent by
// OwnerUinA are compared and written as sent by OwnerUinB, their text
// scrambled again for that key.
//
// On MergeOk the target has been replaced by the merged file. When a file
// turns out not to be in time order, *result names it, nothing is replaced,
// and the partly written target + ".tmp" stays (the next pass empties it);
// the caller puts that file in order and merges again.
//
// Fails, with the target as it was and no working file left, when the
// source or target cannot be opened, a read fails, or the working file
// cannot be created, written or put in the target's place.
//
// The target is replaced only while it is still the file that was read:
// when another program changed it meanwhile the call fails with
// Status::Changed, the target as the other program left it. Where the
// target held bytes that are no complete event (damage, a record cut short)
// its old content is kept as a backup, appended to *backups when given.
Status MergeHistoryFiles(FileSystem* fs, const std::string& source,
                         const std::string& target, THistPairInfo* info,
                         MergeResult* result,
                         std::vector<Backup>* backups = nullptr);

// The same, except that a merged target's working file is not committed
// here but finished and handed to batch, whose Commit puts it in place and
// tells done how that went (backups made are given to done, not appended
// to *backups). An OK status with MergeOk then means: held by the batch.
Status MergeHistoryFilesInto(GroupCommit* batch, GroupCommit::Done done,
                             FileSystem* fs, const std::string& source,
                             const std::string& target, THistPairInfo* info,
                             MergeResult* result, std::vector<Backup>* backups);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_MERGE_HISTORY_FILES_H_
