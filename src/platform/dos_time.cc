// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "platform/dos_time.h"

#include <algorithm>

namespace tovalmere {

bool PackDosTime(int year, int month, int day, int hour, int minute, int second,
                 int32_t* stamp) {
  if (year < kFirstDosYear || year > kLastDosYear) return false;
  const uint32_t date =
      static_cast<uint32_t>(((year - kFirstDosYear) << 9) | (month << 5) | day);
  // A leap second (60) would overflow the 5-bit field.
  const int sec = std::min(second, 59);
  const uint32_t time =
      static_cast<uint32_t>((hour << 11) | (minute << 5) | (sec / 2));
  *stamp = static_cast<int32_t>((date << 16) | time);
  return true;
}

}  // namespace tovalmere
