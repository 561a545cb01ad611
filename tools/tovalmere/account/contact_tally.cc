// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/contact_tally.h"

#include <cmath>
#include <cstdio>

#include "text/ole_date.h"
#include "util/calendar.h"

namespace tovalmere {

namespace {

const int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

bool MonthOfTime(double time, MonthKey* key) {
  MonthFinder finder;
  return finder.Find(time, key);
}

bool MonthFinder::Find(double time, MonthKey* key) {
  // The day SplitOleDate (ole_date.h) rounds time to, worked out the same
  // way: whole days towards zero, the fraction the time of day, and a time
  // of day that rounds to 24:00 the next day. The bounds also turn away
  // NaN.
  if (!(time >= -700000.0 && time <= 3000000.0)) return false;
  const double whole = std::trunc(time);
  int64_t day = static_cast<int64_t>(whole);
  // llround(x) >= 86400 exactly when x >= 86399.5.
  if (std::fabs(time - whole) * 86400.0 >= 86399.5) ++day;
  if (day >= from_ && day < to_) {
    *key = key_;
    return true;
  }
  int64_t y;
  int m, d;
  CivilFromDays(day + kOleEpoch, &y, &m, &d);
  if (y < 100 || y > 9999) return false;
  from_ = day - (d - 1);
  to_ = DaysFromCivil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) - kOleEpoch;
  key_ = MonthKeyOf(static_cast<int>(y), m);
  *key = key_;
  return true;
}

std::string MonthText(MonthKey key) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", key / 12, key % 12 + 1);
  return text;
}

void Tally::Add(bool incoming, int64_t text_bytes, double time) {
  OleDateParts p;
  Count(incoming, text_bytes, time, SplitOleDate(time, &p));
}

void Tally::Count(bool incoming, int64_t text_bytes, double time,
                  bool is_date) {
  ++(incoming ? in : out);
  bytes += text_bytes;
  if (!is_date) return;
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

void ContactTally::Add(const WalkPiece& p) {
  switch (p.kind) {
    case WalkPiece::Kind::kEvent: {
      const int64_t before = messages();
      if (before == 0) first_in_file = p.order_time;
      if (before > 0 && p.order_time < last_in_file) ++order_breaks;
      last_in_file = p.order_time;
      // The month worked out once, and in order the map's last: every
      // command over an account counts every message here.
      MonthKey key = 0;
      const bool is_date = month_finder.Find(p.order_time, &key);
      all.Count(p.incoming, p.stored_bytes, p.order_time, is_date);
      Tally* part = &undated;
      if (is_date) {
        part = !months.empty() && months.rbegin()->first == key
                   ? &months.rbegin()->second
                   : &months[key];
      }
      part->Count(p.incoming, p.stored_bytes, p.order_time, is_date);
      if (!owner_known && !p.incoming) {
        owner_known = true;
        owner = p.sender;
      }
      break;
    }
    case WalkPiece::Kind::kDamaged:
      damaged_bytes += p.length;
      ++damaged_stretches;
      break;
    case WalkPiece::Kind::kCutShort:
      cut_short = true;
      break;
  }
}

}  // namespace tovalmere
