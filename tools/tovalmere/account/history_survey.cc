// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/history_survey.h"

#include <cmath>
#include <memory>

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
  WalkPiece piece;
  while (walk->Next(&piece)) {
    switch (piece.kind) {
      case WalkPiece::Kind::kEvent:
        // A time that is no number stands nowhere in the order: a rewrite
        // gives it one.
        if (!std::isfinite(piece.order_time) ||
            (s->events > 0 && piece.order_time < s->last_time)) {
          ++s->order_breaks;
        }
        if (s->events == 0) s->first_time = piece.order_time;
        s->last_time = piece.order_time;
        ++s->events;
        if (has_contact && !s->owner_known && piece.sender != contact) {
          s->owner_known = true;
          s->owner = piece.sender;
        }
        if (guesser != nullptr) guesser->AddText(piece.sender, piece.text);
        if (keep_times) s->times.push_back(piece.time);
        break;
      case WalkPiece::Kind::kDamaged:
        s->damaged_bytes += piece.length;
        ++s->damaged_stretches;
        if (s->stretches.size() < kStretchesKept)
          s->stretches.emplace_back(piece.offset, piece.length);
        break;
      case WalkPiece::Kind::kCutShort:
        s->cut_short = true;
        s->tail = piece;
        break;
    }
  }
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
