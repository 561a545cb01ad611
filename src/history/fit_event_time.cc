// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/fit_event_time.h"

#include <cmath>
#include <memory>

#include "history/event_io.h"
#include "history/hist_event.h"

namespace tovalmere {

namespace {

// Real histories never come near this: a million hours is over a century.
// Garbage times read from damaged neighbours would otherwise loop for ever.
constexpr long kMaxHourSteps = 1000000;

// Reads on from the position while the event just read is untimed and read
// whole; hi becomes the Time of the last event whose fixed part was read.
void ScanPastUntimed(BufferedFile* file, THistEvent* e, THistText* text, double* hi) {
  for (;;) {
    PlainRead r = ReadEventPlain(file, e, text);
    if (r == PlainRead::kShort) return;
    *hi = e->Time;
    if (r != PlainRead::kWhole || MsgTypeOf(*e) != kMsgUntimed) return;
  }
}

double Fit(BufferedFile* file, int64_t prev_pos, double t, double prev_time) {
  THistEvent e;
  // Texts are skipped over, not read: only their length matters here.
  THistText* no_text = nullptr;
  double lo;
  double hi = t;
  if (prev_pos < 0) {
    lo = t - kOneMinute;
    file->Seek(0);
    ScanPastUntimed(file, &e, no_text, &hi);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return t;
    long steps = 0;
    while (lo >= hi) {
      if (++steps > kMaxHourSteps) return t;
      lo -= kOneHour;
    }
  } else {
    file->Seek(prev_pos);
    PlainRead r = ReadEventPlain(file, &e, no_text);
    if (r == PlainRead::kShort) return t;
    lo = MsgTypeOf(e) == kMsgUntimed ? prev_time : e.Time;
    hi = e.Time;
    if (r == PlainRead::kWhole) ScanPastUntimed(file, &e, no_text, &hi);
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

double FitEventTime(BufferedFile* file, int64_t prev_pos, double t, double prev_time) {
  int64_t here = file->Position();
  double r = Fit(file, prev_pos, t, prev_time);
  file->Seek(here);
  return r;
}

}  // namespace tovalmere
