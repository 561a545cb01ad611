// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/event_reader.h"

#include <string>

namespace tovalmere {

namespace {

// ReadEvent stops looking once its 37-byte window reaches the end, so a
// fixed part cut short behind damaged bytes is looked for here: a Marker
// among the last 36 bytes begins a record that runs past the end. Returns
// its offset, or the file's size where there is none; -1 when a read
// failed.
int64_t FindCutShortTail(BufferedReader* file, int64_t from) {
  const int64_t size = file->Size();
  int64_t tail = size;
  int64_t first = size - static_cast<int64_t>(kEventHeadSize) + 1;
  if (first < from) first = from;
  if (size - first >= 4) {
    std::string last(static_cast<size_t>(size - first), '\0');
    file->Seek(first);
    if (file->Read(&last[0], last.size()) != last.size()) return -1;
    const size_t at = last.find("\xFF\xFF\xFF\xFF");
    if (at != std::string::npos) tail = first + static_cast<int64_t>(at);
  }
  file->Seek(size);
  return tail;
}

}  // namespace

EventReader::EventReader(BufferedReader* file, const Options& options)
    : file_(file), options_(options), text_(new THistText) {}

void EventReader::Restart(int64_t offset) {
  file_->Seek(offset);
  prev_offset_ = -1;
  prev_time_ = 0;
  done_ = false;
}

void EventReader::ReportTail(int64_t pos, const RecordRead& r) {
  Reporter* reporter = options_.reporter;
  const int64_t size = file_->Size();
  LeftOut stretch;
  if (r.kind == RecordRead::kNone) {
    const int64_t tail = FindCutShortTail(file_, pos);
    if (tail < 0) return;  // the read failure is in status()
    if (tail > pos) {
      stretch.kind = LeftOut::kTrailing;
      stretch.offset = pos;
      stretch.length = tail - pos;
      reporter->LeftOutBytes(stretch);
    }
    if (tail < size) {
      LeftOut cut;
      cut.kind = LeftOut::kCutShort;
      cut.offset = tail;
      cut.length = size - tail;
      cut.read.start = tail;
      cut.read.kind = RecordRead::kPartHead;
      cut.read.bytes = static_cast<int32_t>(size - tail);
      reporter->LeftOutBytes(cut);
    }
    return;
  }
  if (r.start > pos) {
    stretch.kind = LeftOut::kTrailing;
    stretch.offset = pos;
    stretch.length = r.start - pos;
    reporter->LeftOutBytes(stretch);
  }
  LeftOut cut;
  cut.kind = LeftOut::kCutShort;
  cut.offset = r.start;
  cut.length = size - r.start;
  cut.read = r;
  if (r.kind == RecordRead::kHead) {
    cut.head = &head_;
    cut.text = text_->Bytes;
  }
  reporter->LeftOutBytes(cut);
}

bool EventReader::Next(Event* event) {
  if (done_) return false;
  const int64_t pos = file_->Position();
  if (pos >= file_->Size() || !file_->status().ok()) {
    done_ = true;
    return false;
  }
  const RecordRead r = ReadEvent(file_, &head_, text_.get());
  if (!file_->status().ok()) {
    done_ = true;
    return false;
  }
  if (!r.complete()) {
    // Not an event: it ends the file's events.
    done_ = true;
    if (options_.reporter != nullptr) ReportTail(pos, r);
    return false;
  }
  if (r.start > pos && options_.reporter != nullptr) {
    LeftOut damage;
    damage.kind = LeftOut::kDamage;
    damage.offset = pos;
    damage.length = r.start - pos;
    options_.reporter->LeftOutBytes(damage);
  }
  event->head = head_;
  event->text = text_.get();
  event->offset = r.start;
  event->read_from = pos;
  event->time = head_.Time;
  event->fitted = false;
  if (options_.fit_untimed && MsgTypeOf(head_) == kMsgUntimed) {
    event->time =
        FitEventTime(file_, prev_offset_, head_.Time, prev_time_, &fit_cache_);
    event->fitted = true;
  }
  prev_offset_ = r.start;
  prev_time_ = event->time;
  event_bytes_ += r.bytes;
  return true;
}

}  // namespace tovalmere
