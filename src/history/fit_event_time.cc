// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/fit_event_time.h"

#include <cmath>

#include "history/event_io.h"
#include "history/hist_event.h"

namespace tovalmere {

namespace {

// Real histories never come near this: a million hours is over a century.
// Garbage times read from damaged neighbours would otherwise loop for ever.
constexpr long kMaxHourSteps = 1000000;

}  // namespace

// The scan past untimed events, and what a FitCache remembers of it.
class FitScan {
 public:
  // Reads on from offset `from` while the event just read is untimed and
  // read whole, and returns the Time of the last event whose fixed part was
  // read; none_read when not even the first one's was.
  //
  // Records follow each other in a chain: each begins where the text of
  // the one before it ends. Two scans that meet at an offset go on alike
  // from there, so a scan from an offset on a recorded chain (before the
  // record it stopped at) ends as the recorded one did. Offsets of a run
  // that a reader fits one by one come in increasing order, so the cache
  // steps along the chain to each of them by reading one fixed part.
  static double Scan(BufferedReader* file, FitCache* cache, int64_t from,
                     double none_read) {
    if (cache != nullptr && cache->file_ == file &&
        cache->file_size_ == file->Size() && cache->at_ <= from &&
        from <= cache->end_) {
      THistEvent e;
      while (cache->at_ < from) {
        file->Seek(cache->at_);
        // Cannot fail on a file that is only read; a cache that no longer
        // matches the file is dropped.
        if (file->Read(&e, kEventHeadSize) < kEventHeadSize ||
            !TextLenInRange(e.TextLen))
          break;
        cache->at_ += static_cast<int64_t>(kEventHeadSize) + e.TextLen;
      }
      if (cache->at_ == from) {
        return from < cache->end_ || !cache->end_short_ ? cache->hi_
                                                        : none_read;
      }
      // `from` is not on the chain: scan anew.
    }
    THistEvent e;
    // Texts are skipped over, not read: only their length matters here.
    THistText* no_text = nullptr;
    double hi = none_read;
    bool end_short = false;
    file->Seek(from);
    int64_t end = from;
    for (;;) {
      end = file->Position();
      RecordRead::Kind r = ReadEventPlain(file, &e, no_text).kind;
      if (r == RecordRead::kPartHead) {
        end_short = true;
        break;
      }
      hi = e.Time;
      if (r != RecordRead::kWhole || MsgTypeOf(e) != kMsgUntimed) break;
    }
    if (cache != nullptr && file->status().ok()) {
      cache->file_ = file;
      cache->file_size_ = file->Size();
      cache->at_ = from;
      cache->end_ = end;
      cache->hi_ = hi;
      cache->end_short_ = end_short;
    }
    return hi;
  }
};

namespace {

double Fit(BufferedReader* file, int64_t prev_pos, double t, double prev_time,
           FitCache* cache) {
  THistEvent e;
  double lo;
  double hi;
  if (prev_pos < 0) {
    lo = t - kOneMinute;
    hi = FitScan::Scan(file, cache, 0, t);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return t;
    long steps = 0;
    while (lo >= hi) {
      if (++steps > kMaxHourSteps) return t;
      lo -= kOneHour;
    }
  } else {
    file->Seek(prev_pos);
    RecordRead::Kind r = ReadEventPlain(file, &e, nullptr).kind;
    if (r == RecordRead::kPartHead) return t;
    lo = MsgTypeOf(e) == kMsgUntimed ? prev_time : e.Time;
    hi = e.Time;
    if (r == RecordRead::kWhole)
      hi = FitScan::Scan(file, cache, file->Position(), hi);
  }
  if (!std::isfinite(t) || !std::isfinite(lo) || !std::isfinite(hi)) return t;

  if (lo <= t && t <= hi) return t;
  double x = t;
  long steps = 0;
  if (x > hi) {
    while (x > hi) {
      if (++steps > kMaxHourSteps) return t;
      x -= kOneHour;
    }
    return x >= lo ? x : (lo + hi) / 2;
  }
  while (x < lo) {
    if (++steps > kMaxHourSteps) return t;
    x += kOneHour;
  }
  return x <= hi ? x : (lo + hi) / 2;
}

}  // namespace

double FitEventTime(BufferedReader* file, int64_t prev_pos, double t,
                    double prev_time, FitCache* cache) {
  int64_t here = file->Position();
  double r = Fit(file, prev_pos, t, prev_time, cache);
  file->Seek(here);
  return r;
}

}  // namespace tovalmere
