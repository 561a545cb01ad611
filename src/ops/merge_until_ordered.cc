// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/merge_until_ordered.h"

#include "history/history_files.h"
#include "history/rewrite.h"
#include "ops/merge_history_files.h"

namespace tovalmere {

MergeOutcome MergeUntilOrdered(FileSystem* fs, const std::string& source,
                               const std::string& target, THistPairInfo* info) {
  MergeOutcome outcome;
  // A pass that stops on the order leaves its partly written working file
  // for the next pass to empty; when the next pass does not get that far,
  // or none comes, it must go.
  bool working_left = false;
  auto give_up = [&](MergeOutcome::Kind kind) {
    if (working_left) fs->Remove(target + kWorkingSuffix);
    outcome.kind = kind;
    return outcome;
  };
  for (;;) {
    MergeResult r = MergeOk;
    ++outcome.passes;
    outcome.status =
        MergeHistoryFiles(fs, source, target, info, &r, &outcome.backups);
    if (outcome.status.IsChanged()) {
      // Begun again from the other program's content; not a pass that
      // found the order wanting.
      --outcome.passes;
      if (++outcome.restarts > kMaxRestarts)
        return give_up(MergeOutcome::kChanged);
      continue;
    }
    if (!outcome.status.ok()) return give_up(MergeOutcome::kFailed);
    if (r == MergeOk) {
      outcome.kind = MergeOutcome::kMerged;
      return outcome;
    }
    working_left = true;
    if (outcome.passes >= kMaxMergePasses)
      return give_up(MergeOutcome::kOutOfOrder);
    // A failure to put the source in order counts as one of reading it.
    RewriteResult rewrite;
    outcome.status = r == SourceOutOfOrder
                         ? RewriteHistoryInOrder(fs, source, &rewrite)
                               .OnSide(Status::Side::kSource)
                         : RewriteHistoryInOrder(fs, target, &rewrite)
                               .OnSide(Status::Side::kTarget);
    outcome.backups.insert(outcome.backups.end(), rewrite.backups.begin(),
                           rewrite.backups.end());
    if (!outcome.status.ok()) return give_up(MergeOutcome::kFailed);
  }
}

}  // namespace tovalmere
