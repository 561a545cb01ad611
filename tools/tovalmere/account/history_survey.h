// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// One walk over an ordinary history from end to end, counting what `check`
// reports and `sort` compares before and after its rewrite.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_HISTORY_SURVEY_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_HISTORY_SURVEY_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "account/history_walk.h"
#include "platform/buffered_file.h"
#include "text/state_guess.h"
#include "util/status.h"

namespace tovalmere {

// What a walk over an ordinary history finds.
struct Survey {
  int64_t events = 0;
  bool owner_known = false;
  int32_t owner = 0;
  double first_time = 0;
  double last_time = 0;
  // Events earlier than the one before them, or whose time is no number.
  int64_t order_breaks = 0;
  int64_t damaged_bytes = 0;
  int64_t damaged_stretches = 0;
  // Where the damaged stretches lie: offset and length, the first few.
  std::vector<std::pair<int64_t, int64_t>> stretches;
  bool cut_short = false;
  WalkPiece tail;             // the cut-short record, when there is one
  std::vector<double> times;  // stored times of the events, when asked for
};

// Walks file from its start. The owner is the first sender other than
// contact (when has_contact). guesser, when given, receives the texts;
// keep_times fills survey->times. Returns the file's status.
Status SurveyHistory(BufferedReader* file, bool has_contact, int32_t contact,
                     StateGuesser* guesser, Survey* survey,
                     bool keep_times = false);

// The owner of contact's history: the sender of its first event that the
// contact did not send. False when there is none, or reading fails.
bool FindOwner(BufferedReader* file, int32_t contact, int32_t* owner);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_HISTORY_SURVEY_H_
