// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Walking a whole history file for people to read: every event, and every
// stretch that is not one. Where the operations pass over damaged bytes and
// stop at a record cut short by the end of the file, a reader here reports
// them, so that nothing in the file goes unseen.
//
// Not thread safe.

#ifndef TOVALMERE_HISTORY_HISTORY_READER_H_
#define TOVALMERE_HISTORY_HISTORY_READER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "history/hist_event.h"
#include "platform/buffered_file.h"
#include "platform/file_system.h"
#include "util/status.h"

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
  // an untimed event, the time FitEventTime gives it.
  double order_time = 0;
};

class HistoryReader {
 public:
  // Reads file from its current position; the caller keeps it open.
  explicit HistoryReader(BufferedReader* file);
  HistoryReader(const HistoryReader&) = delete;
  HistoryReader& operator=(const HistoryReader&) = delete;

  // The next piece of the file, in file order. False at the end of the file,
  // and after a read failure (the file's status() then says which).
  bool Next(HistoryPiece* piece);

 private:
  bool DamageToTheEnd(int64_t pos, HistoryPiece* piece);

  BufferedReader* file_;
  std::unique_ptr<THistText> text_;
  bool has_pending_ = false;
  HistoryPiece pending_;
  int64_t prev_start_ = -1;  // Marker offset of the last complete event
  double prev_time_ = 0;     // its order time
};

// Opens an existing file for reading only, so that a read-only history can
// be read too, and reads its kind (its first int32). *kind is 0 with an OK
// status for a file shorter than four bytes.
Status OpenHistoryForReading(FileSystem* fs, const std::string& path,
                             std::unique_ptr<BufferedReader>* file, int32_t* kind,
                             int64_t* size);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_HISTORY_READER_H_
