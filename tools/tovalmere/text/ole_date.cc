// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "text/ole_date.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "util/calendar.h"

namespace tovalmere {

namespace {

const int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);
constexpr int64_t kFirstYear = 100;
constexpr int64_t kLastYear = 9999;

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Exactly width decimal digits at text[*pos], then an optional separator.
bool TakeDigits(const std::string& text, size_t* pos, size_t width,
                int* value) {
  if (*pos + width > text.size()) return false;
  int v = 0;
  for (size_t i = 0; i < width; ++i) {
    const char c = text[*pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *pos += width;
  *value = v;
  return true;
}

bool TakeChar(const std::string& text, size_t* pos, char c) {
  if (*pos >= text.size() || text[*pos] != c) return false;
  ++*pos;
  return true;
}

bool ParseDayNumber(const std::string& text, double* time) {
  // Plain decimal only: strtod alone would also take "inf", "nan" and hex.
  size_t i = 0, digits = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      ++digits;
  }
  if (digits == 0 || i != text.size()) return false;
  const double v = std::strtod(text.c_str(), nullptr);
  std::string check;
  if (!std::isfinite(v) || !FormatOleDate(v, &check)) return false;
  *time = v;
  return true;
}

}  // namespace

bool SplitOleDate(double time, OleDateParts* parts) {
  if (!std::isfinite(time) || time < -700000.0 || time > 3000000.0)
    return false;
  // The whole days count from the epoch, towards zero; the fraction is the
  // time of day also before the epoch (-1.25 is 1899-12-29 06:00).
  const double whole = std::trunc(time);
  int64_t day = static_cast<int64_t>(whole);
  int64_t seconds = std::llround(std::fabs(time - whole) * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    ++day;
  }
  int64_t y;
  int m, d;
  CivilFromDays(day + kOleEpoch, &y, &m, &d);
  if (y < kFirstYear || y > kLastYear) return false;
  parts->year = static_cast<int>(y);
  parts->month = m;
  parts->day = d;
  parts->hour = static_cast<int>(seconds / 3600);
  parts->minute = static_cast<int>(seconds / 60 % 60);
  parts->second = static_cast<int>(seconds % 60);
  return true;
}

bool FormatOleDate(double time, std::string* out) {
  OleDateParts p;
  if (!SplitOleDate(time, &p)) return false;
  // By hand rather than by snprintf: an export formats two a row.
  char buf[19] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0',
                  ' ', '0', '0', ':', '0', '0', ':', '0', '0'};
  auto put = [&buf](int at, int width, int v) {
    for (int i = at + width - 1; i >= at; --i, v /= 10)
      buf[i] = static_cast<char>('0' + v % 10);
  };
  put(0, 4, p.year);
  put(5, 2, p.month);
  put(8, 2, p.day);
  put(11, 2, p.hour);
  put(14, 2, p.minute);
  put(17, 2, p.second);
  out->assign(buf, sizeof buf);
  return true;
}

bool ParseOleDate(const std::string& text, double* time) {
  size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  const bool day_given =
      TakeDigits(text, &pos, 4, &y) && TakeChar(text, &pos, '-') &&
      TakeDigits(text, &pos, 2, &mo) && TakeChar(text, &pos, '-') &&
      TakeDigits(text, &pos, 2, &d);
  // A date alone is its midnight.
  const bool date_alone = day_given && pos == text.size();
  const bool dated =
      date_alone ||
      (day_given && TakeChar(text, &pos, ' ') &&
       TakeDigits(text, &pos, 2, &h) && TakeChar(text, &pos, ':') &&
       TakeDigits(text, &pos, 2, &mi));
  if (!dated) return ParseDayNumber(text, time);
  if (pos < text.size() &&
      !(TakeChar(text, &pos, ':') && TakeDigits(text, &pos, 2, &s))) {
    return false;
  }
  if (pos != text.size()) return false;
  if (y < kFirstYear || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) ||
      h > 23 || mi > 59 || s > 59) {
    return false;
  }
  const int64_t day = DaysFromCivil(y, mo, d) - kOleEpoch;
  const double fraction = (h * 3600 + mi * 60 + s) / 86400.0;
  *time = day >= 0 ? static_cast<double>(day) + fraction
                   : static_cast<double>(day) - fraction;
  return true;
}

}  // namespace tovalmere
