// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/merge_until_ordered.h"

#include "history/rewrite.h"
#include "ops/merge_history_files.h"

namespace tovalmere {

MergeOutcome MergeUntilOrdered(FileSystem* fs, const std::string& source,
                               const std::string& target, THistPairInfo* info) {
  MergeOutcome outcome;
  for (;;) {
    MergeResult r = MergeOk;
    ++outcome.passes;
    outcome.status = MergeHistoryFiles(fs, source, target, info, &r);
    if (!outcome.status.ok()) {
      outcome.kind = MergeOutcome::kFailed;
      return outcome;
    }
    if (r == MergeOk) {
      outcome.kind = MergeOutcome::kMerged;
      return outcome;
    }
    if (outcome.passes >= kMaxMergePasses) {
      outcome.kind = MergeOutcome::kOutOfOrder;
      return outcome;
    }
    outcome.status =
        RewriteHistoryInOrder(fs, r == SourceOutOfOrder ? source : target);
    if (!outcome.status.ok()) {
      outcome.kind = MergeOutcome::kFailed;
      return outcome;
    }
  }
}

}  // namespace tovalmere
