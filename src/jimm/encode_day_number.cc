// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/encode_day_number.h"

#include <cstdint>

namespace tovalmere {

double EncodeDayNumber(uint16_t Year, uint16_t Month, uint16_t Day,
                       uint16_t Hour, uint16_t Minute, uint16_t Second) {
  static const int kMonthDays[13] = {0,  31, 0,  31, 30, 31, 30,
                                     31, 31, 30, 31, 30, 31};
  // Whole days are counted exactly in integers (every year from 1900 on
  // that is divisible by 4 has 366 days), so the closed form gives the same
  // double as adding the years one at a time.
  int64_t days = 1;
  if (Year > 1900)
    days += 365 * int64_t{Year - 1900} + (Year - 1) / 4 - 1899 / 4;
  for (unsigned m = 1; m < Month && m <= 12; ++m) {
    days += m == 2 ? (Year % 4 == 0 ? 29 : 28) : kMonthDays[m];
  }
  days += Day;
  days -= 1;
  double t = static_cast<double>(days);
  // The order of the additions is part of the result: the bits of Time must
  // come out as they always have.
  if (Hour > 0) t += Hour / 24.0;
  if (Minute > 0) t += Minute / 24.0 / 60.0;
  if (Second > 0) t += Second / 24.0 / 60.0 / 60.0;
  return t;
}

}  // namespace tovalmere
