// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/merge_until_ordered.h"

#include <utility>

#include "history/history_files.h"
#include "history/rewrite.h"
#include "history/turn.h"
#include "ops/merge_history_files.h"

namespace tovalmere {

namespace {

// A pass that stops on the order leaves its partly written working file for
// the next pass to empty; when the next pass does not get that far, or none
// comes, it must go.
MergeOutcome GiveUp(FileSystem* fs, const std::string& target,
                    bool working_left, MergeOutcome outcome,
                    MergeOutcome::Kind kind) {
  // Beside the file the target's name leads to, where the passes wrote it.
  std::string at;
  if (working_left && fs->Resolve(target, &at).ok())
    fs->Remove(at + kWorkingSuffix);
  outcome.kind = kind;
  return outcome;
}

// A rewrite that a stopped run left half done (its working file swapped in,
// the old content still under the working name) left that file behind; a
// later merge that needs no rewrite of its own clears it, so that a rerun
// leaves the folder as one whole run would.
void ClearStaleRewrites(FileSystem* fs, const std::string& source,
                        const std::string& target) {
  for (const std::string* name : {&source, &target}) {
    std::string at;
    if (fs->Resolve(*name, &at).ok()) fs->ClearStale(at + kRewriteSuffix);
  }
}

// Goes on from outcome (the passes run so far) until the merge is done.
MergeOutcome Run(GroupCommit* batch, const GroupCommit::Done& done,
                 FileSystem* fs, const std::string& source,
                 const std::string& target, THistPairInfo* info,
                 MergeOutcome outcome, bool working_left) {
  for (;;) {
    MergeResult r = MergeOk;
    ++outcome.passes;
    outcome.status = MergeHistoryFilesInto(batch, done, fs, source, target,
                                           info, &r, &outcome.backups);
    if (outcome.status.IsChanged()) {
      // Begun again from the other program's content; not a pass that
      // found the order wanting.
      --outcome.passes;
      if (++outcome.restarts > kMaxRestarts)
        return GiveUp(fs, target, working_left, outcome,
                      MergeOutcome::kChanged);
      continue;
    }
    if (!outcome.status.ok())
      return GiveUp(fs, target, working_left, outcome, MergeOutcome::kFailed);
    if (r == MergeOk) {
      outcome.kind = MergeOutcome::kMerged;
      ClearStaleRewrites(fs, source, target);
      return outcome;
    }
    working_left = true;
    if (outcome.passes >= kMaxMergePasses)
      return GiveUp(fs, target, working_left, outcome,
                    MergeOutcome::kOutOfOrder);
    // A failure to put the source in order counts as one of reading it.
    RewriteResult rewrite;
    // The caller holds the target's turn; the source's is taken for its
    // rewrite alone.
    std::unique_ptr<TurnLock> source_turn;
    if (r == SourceOutOfOrder && source != target)
      outcome.status = TakeHistoryTurn(fs, source, &source_turn)
                           .OnSide(Status::Side::kSource);
    if (!outcome.status.ok())
      return GiveUp(fs, target, working_left, outcome, MergeOutcome::kFailed);
    outcome.status = r == SourceOutOfOrder
                         ? RewriteHistoryInOrder(fs, source, &rewrite)
                               .OnSide(Status::Side::kSource)
                         : RewriteHistoryInOrder(fs, target, &rewrite)
                               .OnSide(Status::Side::kTarget);
    outcome.backups.insert(outcome.backups.end(), rewrite.backups.begin(),
                           rewrite.backups.end());
    if (!outcome.status.ok())
      return GiveUp(fs, target, working_left, outcome, MergeOutcome::kFailed);
  }
}

}  // namespace

MergeOutcome MergeUntilOrdered(FileSystem* fs, const std::string& source,
                               const std::string& target, THistPairInfo* info) {
  return Run(nullptr, nullptr, fs, source, target, info, MergeOutcome(), false);
}

MergeOutcome MergeUntilOrderedInto(GroupCommit* batch, GroupCommit::Done done,
                                   FileSystem* fs, const std::string& source,
                                   const std::string& target,
                                   THistPairInfo* info) {
  return Run(batch, done, fs, source, target, info, MergeOutcome(), false);
}

MergeOutcome MergeAfterHeldCommit(FileSystem* fs, const std::string& source,
                                  const std::string& target,
                                  THistPairInfo* info, MergeOutcome held,
                                  const Status& s,
                                  const std::vector<Backup>& made) {
  MergeOutcome outcome = std::move(held);
  outcome.status = s;
  if (s.ok()) {
    outcome.backups.insert(outcome.backups.end(), made.begin(), made.end());
    ClearStaleRewrites(fs, source, target);
    return outcome;
  }
  // Only a pass after one that found the order wanting leaves a working
  // file behind.
  const bool working_left = outcome.passes > 1;
  if (!s.IsChanged())
    return GiveUp(fs, target, working_left, outcome, MergeOutcome::kFailed);
  --outcome.passes;
  if (++outcome.restarts > kMaxRestarts)
    return GiveUp(fs, target, working_left, outcome, MergeOutcome::kChanged);
  return Run(nullptr, nullptr, fs, source, target, info, std::move(outcome),
             working_left);
}

}  // namespace tovalmere
