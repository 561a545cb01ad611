// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/piece_reader.h"

#include <utility>

namespace tovalmere {

namespace {

EventReader::Options WithReporter(Reporter* reporter) {
  EventReader::Options options;
  options.fit_untimed = true;
  options.reporter = reporter;
  return options;
}

}  // namespace

PieceReader::PieceReader(BufferedReader* file)
    : reader_(file, WithReporter(this)) {}

void PieceReader::LeftOutBytes(const LeftOut& stretch) {
  HistoryPiece piece;
  piece.offset = stretch.offset;
  piece.length = stretch.length;
  if (stretch.kind != LeftOut::kCutShort) {
    piece.type = HistoryPiece::Type::kDamage;
  } else {
    piece.type = HistoryPiece::Type::kCutShort;
    piece.head_complete = stretch.head != nullptr;
    if (piece.head_complete) {
      piece.event = *stretch.head;
      piece.text.assign(stretch.text,
                        static_cast<size_t>(stretch.length) - kEventHeadSize);
    }
  }
  pending_.push_back(std::move(piece));
}

bool PieceReader::Next(HistoryPiece* piece) {
  if (pending_.empty()) {
    Event e;
    if (reader_.Next(&e)) {
      HistoryPiece event;
      event.type = HistoryPiece::Type::kEvent;
      event.offset = e.offset;
      event.length = e.length();
      event.event = e.head;
      event.text.assign(e.text->Bytes, static_cast<size_t>(e.head.TextLen));
      event.order_time = e.time;
      pending_.push_back(std::move(event));
    }
  }
  if (pending_.empty()) return false;
  *piece = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

}  // namespace tovalmere
