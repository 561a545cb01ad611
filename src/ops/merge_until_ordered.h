// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The two-file merge as its callers run it: when a pass finds a file out of
// time order, that file is rewritten in order and the merge starts again,
// a bounded number of times.

#ifndef TOVALMERE_OPS_MERGE_UNTIL_ORDERED_H_
#define TOVALMERE_OPS_MERGE_UNTIL_ORDERED_H_

#include <string>
#include <vector>

#include "history/group_commit.h"
#include "history/probe.h"
#include "history/replacement.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// A pair that still asks for a rewrite after this many passes is given up:
// the rewrite could not bring it into an order the merge accepts (or
// another program keeps changing it).
constexpr int kMaxMergePasses = 4;

struct MergeOutcome {
  enum Kind {
    kMerged,      // the target holds the merged events
    kOutOfOrder,  // the last pass still found a file out of order
    kChanged,     // another program kept changing the target
    kFailed,      // status tells why; the target is as it was
  };
  Kind kind = kFailed;
  Status status;
  int passes = 0;    // merge passes run
  int restarts = 0;  // passes begun again because the target changed
  // Old contents kept beside the files: a rewrite's or the merge's.
  std::vector<Backup> backups;
};

// Merges source into target (MergeHistoryFiles), rewriting whichever file a
// pass finds out of order and merging again, at most kMaxMergePasses passes
// in all. A rewritten file keeps its rewritten form whatever the outcome;
// no working file is left. A pass whose target another program changed
// meanwhile is begun again from the new content, kMaxRestarts times at
// most.
MergeOutcome MergeUntilOrdered(FileSystem* fs, const std::string& source,
                               const std::string& target, THistPairInfo* info);

// The same, except that the last pass's working file goes to batch
// (MergeHistoryFilesInto): a kMerged outcome then means held by the batch,
// and done is told how its commit went; MergeAfterHeldCommit then gives
// the outcome the merge would have had.
MergeOutcome MergeUntilOrderedInto(GroupCommit* batch, GroupCommit::Done done,
                                   FileSystem* fs, const std::string& source,
                                   const std::string& target,
                                   THistPairInfo* info);

// The outcome of a merge whose last pass was held (held, the outcome
// MergeUntilOrderedInto gave) once its commit went as s, with the backups
// made: merged, failed as that pass's own commit would have, or, when
// another program changed the target meanwhile, begun again from the new
// content and committed without a batch. info is the pair's info as the
// held merge left it.
MergeOutcome MergeAfterHeldCommit(FileSystem* fs, const std::string& source,
                                  const std::string& target,
                                  THistPairInfo* info, MergeOutcome held,
                                  const Status& s,
                                  const std::vector<Backup>& made);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_MERGE_UNTIL_ORDERED_H_
