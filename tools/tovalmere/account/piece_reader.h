// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A history as people look at it: every piece of the file in file order,
// the events and the stretches that are none (damage, a cut-short tail), so
// that nothing in the file goes unseen. Built on the library's EventReader.
//
// Not thread safe.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_PIECE_READER_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_PIECE_READER_H_

#include <cstdint>
#include <deque>
#include <string>

#include "history/event_reader.h"
#include "history/hist_event.h"
#include "platform/buffered_file.h"

namespace tovalmere {

struct HistoryPiece {
  enum class Type {
    kEvent,     // a complete record
    kDamage,    // bytes that begin no record, passed over
    kCutShort,  // a record that runs past the end of the file: the tail
  };
  Type type = Type::kEvent;
  int64_t offset = 0;  // where the piece begins in the file
  int64_t length = 0;  // bytes of the file it covers
  // kEvent, and kCutShort when head_complete: the fixed part.
  THistEvent event = {};
  // kCutShort: the whole 37-byte fixed part was there (only its text is
  // short).
  bool head_complete = false;
  // The stored, still scrambled, text bytes (for kCutShort those present).
  std::string text;
  // kEvent: the time the event counts with for the order, its Time or, for
  // an untimed event, its fitted time.
  double order_time = 0;
};

class PieceReader : private Reporter {
 public:
  // Reads file from its current position; the caller keeps it open.
  explicit PieceReader(BufferedReader* file);

  // The next piece of the file, in file order. False at the end of the file,
  // and after a read failure (the file's status() then says which).
  bool Next(HistoryPiece* piece);

 private:
  void LeftOutBytes(const LeftOut& stretch) override;

  EventReader reader_;
  std::deque<HistoryPiece> pending_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_PIECE_READER_H_
