// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/contact_tally.h"

#include <cstdio>

#include "text/ole_date.h"

namespace tovalmere {

bool MonthOfTime(double time, MonthKey* key) {
  OleDateParts p;
  if (!SplitOleDate(time, &p)) return false;
  *key = MonthKeyOf(p.year, p.month);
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
      // The date worked out once: an export counts every message.
      OleDateParts date;
      const bool is_date = SplitOleDate(p.order_time, &date);
      all.Count(p.incoming, p.stored_bytes, p.order_time, is_date);
      Tally& part =
          is_date ? months[MonthKeyOf(date.year, date.month)] : undated;
      part.Count(p.incoming, p.stored_bytes, p.order_time, is_date);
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
