// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// EventReader is the one way the library walks a history's events: every
// operation that copies, merges or shows a history reads it through one.
// It yields the complete events in file order with their offsets, gives an
// untimed event its fitted time when asked to, and tells an optional
// Reporter about every stretch of the file that is no complete event.
//
// The events of a history end at the first record that cannot be read
// whole: a record cut short by the end of the file, or bytes after the last
// event in which no record begins. Such a record always runs to the end of
// the file, so a reader's events and left-out stretches together cover the
// whole file.
//
// Not thread safe.

#ifndef TOVALMERE_HISTORY_EVENT_READER_H_
#define TOVALMERE_HISTORY_EVENT_READER_H_

#include <cstdint>
#include <memory>

#include "history/event_io.h"
#include "history/fit_event_time.h"
#include "history/hist_event.h"
#include "platform/buffered_file.h"
#include "util/status.h"

namespace tovalmere {

// A stretch of a history that holds no complete event.
struct LeftOut {
  enum Kind {
    kDamage,    // bytes between events (or before the first) that begin no
                // record; the next event follows them
    kTrailing,  // bytes after the last event that begin no record
    kCutShort,  // a record that runs past the end of the file
  };
  Kind kind = kDamage;
  int64_t offset = 0;
  int64_t length = 0;
  // kCutShort: the read of the record; when its kind is kHead the fixed part
  // is in *head and the text bytes that are there (head->TextLen of them at
  // most, length - 37 in all) in text.
  RecordRead read;
  const THistEvent* head = nullptr;
  const char* text = nullptr;
};

// Told of the left-out stretches in file order, each before the event that
// follows it is delivered.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void LeftOutBytes(const LeftOut& stretch) = 0;
};

// Counts what a reader leaves out: whether a change that copies the events
// carries the whole file over.
class LeftOutCounter : public Reporter {
 public:
  void LeftOutBytes(const LeftOut& stretch) override {
    if (stretch.kind == LeftOut::kCutShort) {
      cut_short_bytes += stretch.length;
    } else {
      damaged_bytes += stretch.length;
    }
  }
  int64_t total() const { return damaged_bytes + cut_short_bytes; }

  int64_t damaged_bytes =
      0;  // between events, before the first, after the last
  int64_t cut_short_bytes = 0;  // a last record cut short by the end
};

// One complete event as the reader delivers it.
struct Event {
  THistEvent head;    // the fixed part as stored (Time as stored)
  THistText* text;    // head.TextLen scrambled bytes; the reader's buffer,
                      // valid (and changeable) until the next read
  int64_t offset;     // where the record's Marker is
  int64_t read_from;  // where reading for it began (before skipped bytes)
  double time;        // the time it counts with: Time, or the fitted time
                      // of an untimed event when fitting is on
  bool fitted;        // untimed, and time is its fitted time

  int64_t length() const { return kEventHeadSize + head.TextLen; }
};

class EventReader {
 public:
  struct Options {
    // Give untimed events their fitted time (FitEventTime with the Marker
    // offset of the event before and the time that one was given).
    bool fit_untimed = false;
    // Told of left-out stretches; may be null. Without one, the reader does
    // not look further into bytes that end the events.
    Reporter* reporter = nullptr;
  };

  // Reads file from its current position; the caller keeps it open and
  // reads or seeks it only through the reader while the reader is in use.
  EventReader(BufferedReader* file, const Options& options);
  EventReader(const EventReader&) = delete;
  EventReader& operator=(const EventReader&) = delete;

  // The next complete event. False at the end of the events, and after a
  // read failure (status() then says which; a failure is never taken for
  // the end of the file by a caller that checks status()).
  bool Next(Event* event);

  // Goes on from offset as from a fresh start: the next event is the first
  // one found from there, fitted as a first event.
  void Restart(int64_t offset);

  const Status& status() const { return file_->status(); }
  // Bytes of the complete events delivered so far.
  int64_t event_bytes() const { return event_bytes_; }

 private:
  void ReportTail(int64_t pos, const RecordRead& r);

  BufferedReader* const file_;
  const Options options_;
  std::unique_ptr<THistText> text_;
  THistEvent head_;
  FitCache fit_cache_;        // so that a run of untimed events is read once
  int64_t prev_offset_ = -1;  // Marker offset of the event before; -1 none
  double prev_time_ = 0;      // the time that event counts with
  bool done_ = false;
  int64_t event_bytes_ = 0;
};

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_EVENT_READER_H_
