// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/turn.h"

namespace tovalmere {

Status TakeHistoryTurn(FileSystem* fs, const std::string& path,
                       std::unique_ptr<TurnLock>* turn) {
  Status s = fs->TakeTurn(path, kTurnWaitMs, turn);
  if (s.IsBusy()) {
    return Status::Changed(path, "another program of ours kept changing it")
        .OnSide(Status::Side::kTarget)
        .AtStep(Status::Step::kCheck);
  }
  return s;
}

}  // namespace tovalmere
