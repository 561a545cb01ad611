// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The date texts Jimm wrote. Most are "dd.mm.yyyy hh:mm[:ss]", which the
// conversion reads at fixed places; some versions left out leading zeros
// ("5.3.2008 9:05") or wrote the year with two digits ("05.03.08 14:30"),
// which read at fixed places give dates in 1900.

#ifndef TOVALMERE_JIMM_JIMM_DATE_H_
#define TOVALMERE_JIMM_JIMM_DATE_H_

#include <string>
#include <string_view>

namespace tovalmere {

struct JimmDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Reads day.month.year hour:minute[:second]: day, month and hour of one or
// two digits, a year of four digits or of two (2000 to 2099), minute and
// second of two. True only for a date of the calendar and a time of day.
bool ReadJimmDate(std::string_view text, JimmDate* date);

// The date in the layout read at fixed places, with its seconds:
// "dd.mm.yyyy hh:mm:ss".
std::string FixedLayoutText(const JimmDate& date);

// True when text is "dd.mm.yyyy hh:mm" or "dd.mm.yyyy hh:mm:ss" with
// digits in every place: read at fixed places it gives its own date.
bool IsFixedLayout(std::string_view text);

}  // namespace tovalmere

#endif  // TOVALMERE_JIMM_JIMM_DATE_H_
