// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/history_survey.h"

#include <cmath>

namespace tovalmere {

namespace {
constexpr size_t kStretchesKept = 8;
}  // namespace

Status SurveyHistory(BufferedReader* file, bool has_contact, int32_t contact,
                     StateGuesser* guesser, Survey* s, bool keep_times) {
  *s = Survey();
  file->Seek(0);
  PieceReader reader(file);
  HistoryPiece piece;
  while (reader.Next(&piece)) {
    switch (piece.type) {
      case HistoryPiece::Type::kEvent:
        // A time that is no number stands nowhere in the order: a rewrite
        // gives it one.
        if (!std::isfinite(piece.order_time) ||
            (s->events > 0 && piece.order_time < s->last_time)) {
          ++s->order_breaks;
        }
        if (s->events == 0) s->first_time = piece.order_time;
        s->last_time = piece.order_time;
        ++s->events;
        if (has_contact && !s->owner_known &&
            piece.event.SenderUin != contact) {
          s->owner_known = true;
          s->owner = piece.event.SenderUin;
        }
        if (guesser != nullptr)
          guesser->AddText(piece.event.SenderUin, piece.text);
        if (keep_times) s->times.push_back(+piece.event.Time);
        break;
      case HistoryPiece::Type::kDamage:
        s->damaged_bytes += piece.length;
        ++s->damaged_stretches;
        if (s->stretches.size() < kStretchesKept)
          s->stretches.emplace_back(piece.offset, piece.length);
        break;
      case HistoryPiece::Type::kCutShort:
        s->cut_short = true;
        s->tail = piece;
        break;
    }
  }
  return file->status();
}

bool FindOwner(BufferedReader* file, int32_t contact, int32_t* owner) {
  file->Seek(0);
  PieceReader reader(file);
  HistoryPiece piece;
  while (reader.Next(&piece)) {
    if (piece.type == HistoryPiece::Type::kEvent &&
        piece.event.SenderUin != contact) {
      *owner = piece.event.SenderUin;
      return file->status().ok();
    }
  }
  return false;
}

}  // namespace tovalmere
