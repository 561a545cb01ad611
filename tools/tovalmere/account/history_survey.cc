// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/history_survey.h"

#include <cmath>
#include <memory>

#include "account/contact_tally.h"

namespace tovalmere {

namespace {
constexpr size_t kStretchesKept = 8;
}  // namespace

Status SurveyHistory(BufferedReader* file, bool has_contact, int32_t contact,
                     StateGuesser* guesser, Survey* s, bool keep_times) {
  *s = Survey();
  file->Seek(0);
  WalkOptions stored;
  stored.text = guesser != nullptr ? WalkOptions::Text::kStored
                                   : WalkOptions::Text::kNone;
  std::unique_ptr<HistoryWalk> walk;
  HistoryWalk::Over(file, has_contact, contact, stored, &walk);
  ContactTally tally;
  double last = 0;  // the order time of the event before
  WalkPiece piece;
  while (walk->Next(&piece)) {
    tally.Add(piece);
    switch (piece.kind) {
      case WalkPiece::Kind::kEvent:
        // A time that is no number stands nowhere in the order: a rewrite
        // gives it one.
        if (!std::isfinite(piece.order_time) ||
            (tally.messages() > 1 && piece.order_time < last)) {
          ++s->order_breaks;
        }
        last = piece.order_time;
        if (guesser != nullptr) guesser->AddText(piece.sender, piece.text);
        if (keep_times) s->times.push_back(piece.time);
        break;
      case WalkPiece::Kind::kDamaged:
        if (s->stretches.size() < kStretchesKept)
          s->stretches.emplace_back(piece.offset, piece.length);
        break;
      case WalkPiece::Kind::kCutShort:
        s->tail = piece;
        break;
    }
  }
  // The figures the account's commands count too, as they count them.
  s->events = tally.messages();
  s->first_time = tally.first_in_file;
  s->last_time = tally.last_in_file;
  s->owner_known = has_contact && tally.owner_known;
  s->owner = s->owner_known ? tally.owner : 0;
  s->damaged_bytes = tally.damaged_bytes;
  s->damaged_stretches = tally.damaged_stretches;
  s->cut_short = tally.cut_short;
  return file->status();
}

bool FindOwner(BufferedReader* file, int32_t contact, int32_t* owner) {
  file->Seek(0);
  WalkOptions no_text;
  no_text.text = WalkOptions::Text::kNone;
  std::unique_ptr<HistoryWalk> walk;
  HistoryWalk::Over(file, true, contact, no_text, &walk);
  WalkPiece piece;
  while (walk->Next(&piece)) {
    if (piece.kind == WalkPiece::Kind::kEvent && piece.sender != contact) {
      *owner = piece.sender;
      return file->status().ok();
    }
  }
  return false;
}

}  // namespace tovalmere
