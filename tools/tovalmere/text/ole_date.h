// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Event times as people write them. A history keeps an OLE Automation date,
// days since 1899-12-30 00:00 with the time of day as the fraction, in local
// time as the messenger saw it; no time zone is applied either way.

#ifndef TOVALMERE_TOOLS_TOVALMERE_TEXT_OLE_DATE_H_
#define TOVALMERE_TOOLS_TOVALMERE_TEXT_OLE_DATE_H_

#include <string>

namespace tovalmere {

// A time's calendar date and time of day, rounded to the nearest second.
struct OleDateParts {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};
// False, leaving *parts alone, for a time that is no date of the years 100
// to 9999.
bool SplitOleDate(double time, OleDateParts* parts);

// "YYYY-MM-DD HH:MM:SS", rounded to the nearest second. False, leaving *out
// alone, for a time that is no date of the years 100 to 9999 (damaged
// records carry such times, NaN included).
bool FormatOleDate(double time, std::string* out);

// Reads "YYYY-MM-DD" (its midnight), "YYYY-MM-DD HH:MM" or
// "YYYY-MM-DD HH:MM:SS" (a real calendar date of the years 100 to 9999), or
// a day number such as "39512.5". False for anything else.
bool ParseOleDate(const std::string& text, double* time);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_TEXT_OLE_DATE_H_
