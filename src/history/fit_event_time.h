// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Giving an untimed (MsgType 6) event a time that fits between its
// neighbours.

#ifndef TOVALMERE_HISTORY_FIT_EVENT_TIME_H_
#define TOVALMERE_HISTORY_FIT_EVENT_TIME_H_

#include <cstdint>

#include "platform/buffered_file.h"

namespace tovalmere {

// What one scan past a run of untimed events found, kept so that fitting the
// events of the run one after another reads each of them once instead of
// scanning the rest of the run again for every one: a long run would
// otherwise cost time quadratic in its length. A reader that fits the events
// of one file as it reads them keeps one FitCache for that file and passes
// it to every FitEventTime call on it. The cache holds no memory of its own
// and gives exactly the times a call without it gives, as long as the file
// is only read while the cache is in use.
class FitCache {
 public:
  FitCache() = default;

 private:
  friend class FitScan;
  const BufferedReader* file_ = nullptr;  // null: nothing recorded
  int64_t file_size_ = 0;
  // The recorded scan passed the whole untimed records of a chain that
  // starts at or before at_ and stopped at end_. at_ lies on the chain.
  int64_t at_ = 0;
  int64_t end_ = 0;
  double hi_ = 0;           // Hi of a scan from any chain offset before end_
  bool end_short_ = false;  // the fixed part at end_ could not be read whole
};

// The fitted time of an untimed event whose stored time is t. prev_pos is
// the offset of the Marker of the event before it, negative when it is the
// first event; prev_time is the time that event was given when it was
// fitted, used only when that event is untimed too.
//
// The interval is [Lo, Hi]: Lo is the previous event's time (for a first
// event one minute before t, lowered by whole hours until it lies below Hi),
// Hi the time of the first ordinary event after it, found by plain reads that
// pass over untimed events. The time is moved by whole hours into the
// interval, keeping its minutes and seconds; when no whole-hour shift fits it
// takes the middle of the interval. Times that are not finite numbers, or an
// interval that would need more than a million hour steps, leave t as it is.
//
// The file's position is the same after the call as before it. cache may
// be null.
double FitEventTime(BufferedReader* file, int64_t prev_pos, double t,
                    double prev_time, FitCache* cache = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_FIT_EVENT_TIME_H_
