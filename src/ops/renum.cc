// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/renum.h"

#include "history/hist_event.h"
#include "history/history_files.h"
#include "history/probe.h"
#include "history/turn.h"
#include "ops/merge_until_ordered.h"
#include "util/text.h"

namespace tovalmere {

Status RenumberContact(FileSystem* fs, const std::string& file_a,
                       const std::string& file_b, RenumResult* result) {
  *result = RenumResult();
  // B's turn is held from its probe to its replacement.
  std::unique_ptr<TurnLock> turn;
  Status s = TakeHistoryTurn(fs, file_b, &turn);
  if (!s.ok()) {
    result->outcome = RenumResult::kNotWritten;
    return s;
  }
  THistPairInfo info{};
  s = ProbeHistoryPair(fs, file_a, file_b, &info);
  if (!s.ok()) {
    result->outcome = RenumResult::kNoFile;
    return s;
  }
  if (info.KindA != kKindOrdinary || info.KindB != kKindOrdinary) {
    result->outcome = RenumResult::kOtherKind;
    return Status::OK();
  }

  // The numbers come from the names, not from the events.
  info.OwnersDiffer = true;
  info.OwnerUinA = TextToInt(LastPathPart(file_a, fs->Separator()));
  info.OwnerUinB = TextToInt(LastPathPart(file_b, fs->Separator()));

  MergeOutcome outcome = MergeUntilOrdered(fs, file_a, file_b, &info);
  result->backups = outcome.backups;
  switch (outcome.kind) {
    case MergeOutcome::kMerged:
      result->outcome = RenumResult::kMerged;
      result->added = info.AddedCount;
      result->filtered = info.FilteredCount;
      break;
    case MergeOutcome::kOutOfOrder:
      result->outcome = RenumResult::kOutOfOrder;
      break;
    case MergeOutcome::kChanged:
    case MergeOutcome::kFailed:
      result->outcome = RenumResult::kNotWritten;
      break;
  }
  return outcome.status;
}

}  // namespace tovalmere
