// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/renum.h"

#include "history/hist_event.h"
#include "history/probe.h"
#include "ops/merge_until_ordered.h"
#include "tovalmere.h"
#include "util/text.h"

namespace tovalmere {

uint8_t RenumberContact(FileSystem* fs, const std::string& file_a,
                        const std::string& file_b) {
  THistPairInfo info{};
  if (!ProbeHistoryPair(fs, file_a, file_b, &info).ok()) return TOVALMERE_RENUM_NO_FILE;
  if (info.KindA != kKindOrdinary || info.KindB != kKindOrdinary) return TOVALMERE_RENUM_OK;

  // The numbers come from the names, not from the events.
  info.OwnersDiffer = true;
  info.OwnerUinA = TextToInt(LastPathPart(file_a, fs->Separator()));
  info.OwnerUinB = TextToInt(LastPathPart(file_b, fs->Separator()));

  MergeOutcome outcome = MergeUntilOrdered(fs, file_a, file_b, &info);
  switch (outcome.kind) {
    case MergeOutcome::kMerged:
      return TOVALMERE_RENUM_OK;
    case MergeOutcome::kOutOfOrder:
      return TOVALMERE_RENUM_OUT_OF_ORDER;
    case MergeOutcome::kFailed:
      break;
  }
  return TOVALMERE_RENUM_NOT_WRITTEN;
}

}  // namespace tovalmere
