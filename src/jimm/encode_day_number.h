// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The day number a Jimm date becomes in a history record.

#ifndef TOVALMERE_JIMM_ENCODE_DAY_NUMBER_H_
#define TOVALMERE_JIMM_ENCODE_DAY_NUMBER_H_

#include <cstdint>

namespace tovalmere {

// Days since 30 December 1899, the fraction being the time of day. Every
// year divisible by 4 counts as a leap year, so the result is the usual
// calendar's day number from 1 March 1900 to 28 February 2100 only: one
// lower before, one higher after. No piece is checked: years before 1901 add
// no whole years, month numbers above 12 add nothing, and a month or day of
// 0 simply adds less, so a date with missing pieces still gets a time.
double EncodeDayNumber(uint16_t Year, uint16_t Month, uint16_t Day,
                       uint16_t Hour, uint16_t Minute, uint16_t Second);

}  // namespace tovalmere

#endif  // TOVALMERE_JIMM_ENCODE_DAY_NUMBER_H_
