// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Days and dates of the proleptic Gregorian calendar, for the tool's dates
// and the benchmarks' generated data.

#ifndef TOVALMERE_UTIL_CALENDAR_H_
#define TOVALMERE_UTIL_CALENDAR_H_

#include <cstdint>

namespace tovalmere {

// Days from 1970-01-01 to the date y-m-d, and back (H. Hinnant's
// algorithms; any year, negative ones too).
int64_t DaysFromCivil(int64_t y, int m, int d);
void CivilFromDays(int64_t days, int64_t* y, int* m, int* d);

}  // namespace tovalmere

#endif  // TOVALMERE_UTIL_CALENDAR_H_
