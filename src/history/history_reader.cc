// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/history_reader.h"

#include "history/event_io.h"
#include "history/fit_event_time.h"

namespace tovalmere {

// Cuts a history file into consecutive pieces: events, damage and a cut-short tail. Next lets
// ReadEvent look for a record and compares where it starts with where the search began; a gap
// becomes a damage piece, and the record behind it waits in pending_ for the following call. When
// no record is found, DamageToTheEnd accounts for the rest of the file. The start and order time
// of the last complete event are carried from call to call, because an untimed event is fitted
// against them.
HistoryReader::HistoryReader(BufferedReader* file)
    : file_(file), text_(new THistText) {}

bool HistoryReader::DamageToTheEnd(int64_t pos, HistoryPiece* piece) {
  // ReadEvent stops looking once its 37-byte window reaches the end, so a
  // fixed part cut short behind damaged bytes is looked for here: a Marker
  // among the last 36 bytes begins a record that runs past the end.
  const int64_t size = file_->Size();
  int64_t tail = size;
  // In a file of 100 bytes this is 64, the first offset at which 37 bytes no longer fit. Damage
  // that begins at 80 moves it up to 80, since earlier bytes were already reported.
  int64_t from = size - static_cast<int64_t>(kEventHeadSize) + 1;
  if (from < pos) from = pos;
  if (size - from >= 4) {
    std::string last(static_cast<size_t>(size - from), '\0');
    file_->Seek(from);
    if (file_->Read(&last[0], last.size()) != last.size()) return false;
    const size_t at = last.find("\xFF\xFF\xFF\xFF");
    if (at != std::string::npos) tail = from + static_cast<int64_t>(at);
  }
  // Leaves nothing to read, so Next returns false once the pending piece has been handed out.
  file_->Seek(size);
  *piece = HistoryPiece();
  piece->type = HistoryPiece::Type::kDamage;
  piece->offset = pos;
  // With size 100, pos 60 and a Marker at 70, the damage is 10 bytes and the pending cut-short
  // piece 30. Without a Marker, tail is still size and the damage takes all 40.
  piece->length = tail - pos;
  if (tail < size) {
    pending_ = HistoryPiece();
    pending_.type = HistoryPiece::Type::kCutShort;
    pending_.offset = tail;
    pending_.length = size - tail;
    has_pending_ = true;
    // A Marker right at pos leaves no damage, so the cut-short piece replaces the empty one.
    if (tail == pos) {
      *piece = std::move(pending_);
      has_pending_ = false;
    }
  }
  return true;
}

bool HistoryReader::Next(HistoryPiece* piece) {
  if (has_pending_) {
    *piece = std::move(pending_);
    has_pending_ = false;
    return true;
  }
  const int64_t pos = file_->Position();
  if (pos >= file_->Size() || !file_->status().ok()) return false;

  THistEvent event;
  int64_t start = pos;
  const int32_t got = ReadEvent(file_, &event, text_.get(), &start);
  if (!file_->status().ok()) return false;

  if (got == 0) return DamageToTheEnd(pos, piece);

  HistoryPiece record;
  record.offset = start;
  record.length = got;
  if (IsCompleteRead(got, event)) {
    record.type = HistoryPiece::Type::kEvent;
    record.event = event;
    record.text.assign(text_->Bytes, static_cast<size_t>(event.TextLen));
    record.order_time = event.Time;
    if (MsgTypeOf(event) == kMsgUntimed) {
      record.order_time = FitEventTime(file_, prev_start_, event.Time, prev_time_);
    }
    // Only a complete event moves these on. Keeping the fitted time, not the stored one, lets a
    // run of untimed events build on each other.
    prev_start_ = start;
    prev_time_ = record.order_time;
  } else {
    record.type = HistoryPiece::Type::kCutShort;
    // Runs to the end of the file whatever got says, so that no byte goes unreported.
    record.length = file_->Size() - start;
    record.head_complete = got >= static_cast<int32_t>(kEventHeadSize);
    if (record.head_complete) {
      record.event = event;
      record.text.assign(text_->Bytes, static_cast<size_t>(got) - kEventHeadSize);
    }
  }

  // Started at 100 with a record found at 110, this call reports 10 bytes of damage and the next
  // one the record.
  if (start > pos) {
    *piece = HistoryPiece();
    piece->type = HistoryPiece::Type::kDamage;
    piece->offset = pos;
    piece->length = start - pos;
    pending_ = std::move(record);
    has_pending_ = true;
  } else {
    *piece = std::move(record);
  }
  return true;
}

Status OpenHistoryForReading(FileSystem* fs, const std::string& path,
                             std::unique_ptr<BufferedReader>* file, int32_t* kind,
                             int64_t* size) {
  file->reset();
  *kind = 0;
  *size = 0;
  std::unique_ptr<RawFile> raw;
  Status s = fs->OpenExisting(path, Access::kRead, Share::kReadWrite, &raw);
  if (!s.ok()) return s;
  std::unique_ptr<BufferedReader> opened(new BufferedReader(std::move(raw)));
  unsigned char head[4] = {};
  const size_t got = opened->Read(head, sizeof head);
  if (!opened->status().ok()) return opened->status();
  if (got == sizeof head) {
    *kind = static_cast<int32_t>(static_cast<uint32_t>(head[0]) |
                                 static_cast<uint32_t>(head[1]) << 8 |
                                 static_cast<uint32_t>(head[2]) << 16 |
                                 static_cast<uint32_t>(head[3]) << 24);
  }
  *size = opened->Size();
  opened->Seek(0);
  *file = std::move(opened);
  return Status::OK();
}

}  // namespace tovalmere
