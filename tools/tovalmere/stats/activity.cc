// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "stats/activity.h"

#include "text/ole_date.h"

namespace tovalmere {

void Tally::Add(bool incoming, int64_t text_bytes, double time) {
  ++(incoming ? in : out);
  bytes += text_bytes;
  if (MonthOf(time) == "none") return;
  if (!dated || time < first) first = time;
  if (!dated || time > last) last = time;
  dated = true;
}

void Tally::Merge(const Tally& o) {
  if (o.dated) {
    if (!dated || o.first < first) first = o.first;
    if (!dated || o.last > last) last = o.last;
    dated = true;
  }
  in += o.in;
  out += o.out;
  bytes += o.bytes;
}

std::string MonthOf(double time) {
  std::string text;
  if (!FormatOleDate(time, &text)) return "none";
  return text.substr(0, 7);
}

}  // namespace tovalmere
