// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/encode_day_number.h"

namespace tovalmere {

double EncodeDayNumber(uint16_t Year, uint16_t Month, uint16_t Day, uint16_t Hour,
                       uint16_t Minute, uint16_t Second) {
  static const int kMonthDays[13] = {0, 31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  double t = 1;
  for (unsigned y = 1900; y < Year; ++y) t += y % 4 == 0 ? 366 : 365;
  for (unsigned m = 1; m < Month && m <= 12; ++m) {
    t += m == 2 ? (Year % 4 == 0 ? 29 : 28) : kMonthDays[m];
  }
  t += Day;
  t -= 1;
  // The order of the additions is part of the result: the bits of Time must
  // come out as they always have.
  if (Hour > 0) t += Hour / 24.0;
  if (Minute > 0) t += Minute / 24.0 / 60.0;
  if (Second > 0) t += Second / 24.0 / 60.0 / 60.0;
  return t;
}

}  // namespace tovalmere
