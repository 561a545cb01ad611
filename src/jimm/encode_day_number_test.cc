// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/encode_day_number.h"

#include <cstdint>

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

// Days from 1970-01-01 in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The OLE Automation day number: days since 1899-12-30.
int64_t OleDay(int64_t y, unsigned m, unsigned d) {
  return DaysFromCivil(y, m, d) - DaysFromCivil(1899, 12, 30);
}

unsigned GregorianMonthDays(unsigned y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30,
                                   31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

TEST(EncodeDayNumberTest, AgreesWithTheCalendarFromMarch1900ToFebruary2100) {
  const int64_t first = OleDay(1900, 3, 1);
  const int64_t last = OleDay(2100, 2, 28);
  int64_t days = 0;
  for (unsigned y = 1900; y <= 2100; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      for (unsigned d = 1; d <= GregorianMonthDays(y, m); ++d) {
        const int64_t want = OleDay(y, m, d);
        if (want < first || want > last) continue;
        ++days;
        const double got =
            EncodeDayNumber(static_cast<uint16_t>(y), static_cast<uint16_t>(m),
                            static_cast<uint16_t>(d), 0, 0, 0);
        ASSERT_EQ(static_cast<double>(want), got) << y << "-" << m << "-" << d;
      }
    }
  }
  EXPECT_EQ(last - first + 1, days);
}

TEST(EncodeDayNumberTest, EveryFourthYearIsALeapYear) {
  // One lower than the calendar in January and February 1900, one higher from
  // March 2100 on: 1900 and 2100 get a 29 February.
  EXPECT_EQ(OleDay(1900, 1, 1) - 1, EncodeDayNumber(1900, 1, 1, 0, 0, 0));
  EXPECT_EQ(OleDay(1900, 2, 28) - 1, EncodeDayNumber(1900, 2, 28, 0, 0, 0));
  EXPECT_EQ(60.0, EncodeDayNumber(1900, 2, 29, 0, 0, 0));
  EXPECT_EQ(OleDay(2100, 3, 1) + 1, EncodeDayNumber(2100, 3, 1, 0, 0, 0));
  EXPECT_EQ(OleDay(2100, 3, 1), EncodeDayNumber(2100, 2, 29, 0, 0, 0));
}

TEST(EncodeDayNumberTest, TimeOfDay) {
  EXPECT_NEAR(39512.6043403, EncodeDayNumber(2008, 3, 5, 14, 30, 15), 5e-8);
  EXPECT_EQ(39512 + 14 / 24.0 + 30 / 24.0 / 60.0 + 15 / 24.0 / 60.0 / 60.0,
            EncodeDayNumber(2008, 3, 5, 14, 30, 15));
  EXPECT_EQ(39512.5, EncodeDayNumber(2008, 3, 5, 12, 0, 0));
  // Pieces are not checked: they simply add up.
  EXPECT_EQ(EncodeDayNumber(2008, 3, 6, 0, 0, 0),
            EncodeDayNumber(2008, 3, 5, 24, 0, 0));
  EXPECT_EQ(EncodeDayNumber(2008, 3, 5, 1, 0, 0),
            EncodeDayNumber(2008, 3, 5, 0, 60, 0));
}

TEST(EncodeDayNumberTest, PiecesOutOfRangeAddWhatTheyAdd) {
  // No year before 1901 adds a whole year; year 0 is divisible by 4, year 1
  // is not.
  EXPECT_EQ(EncodeDayNumber(1900, 2, 7, 0, 0, 0),
            EncodeDayNumber(1, 2, 7, 0, 0, 0));
  EXPECT_EQ(1.0 + 31 + 29, EncodeDayNumber(0, 3, 1, 0, 0, 0));
  EXPECT_EQ(1.0 + 31 + 28, EncodeDayNumber(1, 3, 1, 0, 0, 0));
  // Month and day 0 add nothing and one day less.
  EXPECT_EQ(0.0, EncodeDayNumber(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(EncodeDayNumber(2008, 1, 1, 0, 0, 0) - 1,
            EncodeDayNumber(2008, 0, 0, 0, 0, 0));
  // Months above 12 add the twelve months and nothing more.
  EXPECT_EQ(EncodeDayNumber(2009, 1, 1, 0, 0, 0),
            EncodeDayNumber(2008, 13, 1, 0, 0, 0));
  EXPECT_EQ(EncodeDayNumber(2009, 1, 1, 0, 0, 0),
            EncodeDayNumber(2008, 65535, 1, 0, 0, 0));
  // The largest pieces still give a finite time.
  EXPECT_GT(EncodeDayNumber(65535, 65535, 65535, 65535, 65535, 65535), 2.3e7);
}

TEST(EncodeDayNumberTest, WholeYearsAddUpAsOneYearAtATime) {
  // The days of the years before Year, added one year at a time as the
  // rule is written; the result must be the same double for every year.
  double days = 1;
  for (unsigned year = 1; year <= 65535; ++year) {
    if (year > 1900) days += (year - 1) % 4 == 0 ? 366 : 365;
    ASSERT_EQ(days, EncodeDayNumber(static_cast<uint16_t>(year), 1, 1, 0, 0, 0))
        << year;
  }
}

}  // namespace
}  // namespace tovalmere
