// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Programs of ours that change one history take turns: each change (an
// added message, a merge into it, a rewrite, a copy over it) holds the
// history's turn from its first read to its replacement, and the next one
// reads the history afresh once it has the turn. What the replacement's
// identity checks still meet is then a writer that is not ours.

#ifndef TOVALMERE_HISTORY_TURN_H_
#define TOVALMERE_HISTORY_TURN_H_

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// How long a change waits for another program's change of the same history.
constexpr int kTurnWaitMs = 60000;

// Takes the turn of the history at path, waiting for it up to kTurnWaitMs.
// A wait that runs out fails as a history that keeps changing does
// (Status::Changed), and is not to be begun again. Where there is no file to
// take a turn on, *turn holds nothing.
Status TakeHistoryTurn(FileSystem* fs, const std::string& path,
                       std::unique_ptr<TurnLock>* turn);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_TURN_H_
