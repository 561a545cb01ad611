// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/jimm_date.h"

#include <cstdio>

namespace tovalmere {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of min_digits to max_digits digits at *at, not followed by another
// digit; *at moves past it.
bool Number(std::string_view text, size_t* at, size_t min_digits,
            size_t max_digits, int* value) {
  size_t n = 0;
  *value = 0;
  while (*at < text.size() && IsDigit(text[*at]) && n < max_digits) {
    *value = *value * 10 + (text[*at] - '0');
    ++*at;
    ++n;
  }
  return n >= min_digits && (*at >= text.size() || !IsDigit(text[*at]));
}

bool Separator(std::string_view text, size_t* at, char sep) {
  if (*at >= text.size() || text[*at] != sep) return false;
  ++*at;
  return true;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool ReadJimmDate(std::string_view text, JimmDate* date) {
  JimmDate d;
  size_t at = 0;
  if (!Number(text, &at, 1, 2, &d.day) || !Separator(text, &at, '.') ||
      !Number(text, &at, 1, 2, &d.month) || !Separator(text, &at, '.')) {
    return false;
  }
  const size_t year_at = at;
  if (!Number(text, &at, 2, 4, &d.year)) return false;
  const size_t year_digits = at - year_at;
  if ((year_digits != 2 && year_digits != 4) || !Separator(text, &at, ' ') ||
      !Number(text, &at, 1, 2, &d.hour) || !Separator(text, &at, ':') ||
      !Number(text, &at, 2, 2, &d.minute)) {
    return false;
  }
  if (at < text.size() &&
      (!Separator(text, &at, ':') || !Number(text, &at, 2, 2, &d.second) ||
       at != text.size())) {
    return false;
  }
  // Two digits of the year: Jimm was written long after 1999.
  if (year_digits == 2) d.year += 2000;
  if (d.year < 1900 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > DaysInMonth(d.year, d.month) || d.hour > 23 || d.minute > 59 ||
      d.second > 59) {
    return false;
  }
  *date = d;
  return true;
}

std::string FixedLayoutText(const JimmDate& d) {
  char text[32];
  std::snprintf(text, sizeof(text), "%02d.%02d.%04d %02d:%02d:%02d", d.day,
                d.month, d.year, d.hour, d.minute, d.second);
  return text;
}

bool IsFixedLayout(std::string_view text) {
  static const char kPattern[] = "dd.dd.dddd dd:dd:dd";
  if (text.size() != 16 && text.size() != 19) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (kPattern[i] == 'd' ? !IsDigit(text[i]) : text[i] != kPattern[i])
      return false;
  }
  return true;
}

}  // namespace tovalmere
