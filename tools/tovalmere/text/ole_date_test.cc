// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "text/ole_date.h"

#include <cmath>
#include <limits>

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

TEST(OleDateTest, FormatsDaysSinceTheEpoch) {
  const struct {
    double time;
    const char* text;
  } kCases[] = {
      {0.0, "1899-12-30 00:00:00"},
      {39512.5, "2008-03-05 12:00:00"},
      {36526.0 + 1.0 / 24 + 2.0 / 1440 + 3.0 / 86400, "2000-01-01 01:02:03"},
      {60.0, "1900-02-28 00:00:00"},  // no 29 February 1900
      {61.0, "1900-03-01 00:00:00"},
      {45351.0, "2024-02-29 00:00:00"},
      // Before the epoch the fraction is still the time of day.
      {-1.25, "1899-12-29 06:00:00"},
      {-0.5, "1899-12-30 12:00:00"},
      // Rounded to the second, carrying into the next day.
      {39512.0 + 0.4 / 86400, "2008-03-05 00:00:00"},
      {39513.0 - 0.4 / 86400, "2008-03-06 00:00:00"},
      {-657434.0, "0100-01-01 00:00:00"},
      {2958465.5, "9999-12-31 12:00:00"},
  };
  for (const auto& c : kCases) {
    std::string out;
    ASSERT_TRUE(FormatOleDate(c.time, &out)) << c.time;
    EXPECT_EQ(c.text, out) << c.time;
  }
}

TEST(OleDateTest, RefusesTimesThatAreNoDate) {
  const double kNoDates[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e300,
                             -1e300,
                             2958466.0,
                             -657435.0};
  for (double t : kNoDates) {
    std::string out = "kept";
    EXPECT_FALSE(FormatOleDate(t, &out)) << t;
    EXPECT_EQ("kept", out);
  }
}

TEST(OleDateTest, ParsesDatesAndDayNumbers) {
  const struct {
    const char* text;
    double time;
  } kCases[] = {
      {"2008-03-05 12:00", 39512.5},
      {"2008-03-05", 39512.0},
      {"1899-12-29", -1.0},
      {"2008-03-05 12:00:36", 39512.5 + 36.0 / 86400},
      {"1899-12-30 00:00", 0.0},
      {"1899-12-29 06:00", -1.25},
      {"2024-02-29 23:59:59", 45351.0 + 86399.0 / 86400},
      {"39512.5", 39512.5},
      {"-1.25", -1.25},
      {"12", 12.0},
      {"12.", 12.0},
  };
  for (const auto& c : kCases) {
    double t = -7;
    ASSERT_TRUE(ParseOleDate(c.text, &t)) << c.text;
    EXPECT_DOUBLE_EQ(c.time, t) << c.text;
  }
}

TEST(OleDateTest, RefusesBadTimes) {
  for (const char* text : {"",
                           "2008-03-05 ",
                           "2023-02-29",
                           "2008-03-5",
                           "2008-3-05 12:00",
                           "2008-03-05 12",
                           "2008-03-05T12:00",
                           "2008-13-01 00:00",
                           "2008-00-01 00:00",
                           "2023-02-29 00:00",
                           "2008-04-31 00:00",
                           "2008-03-05 24:00",
                           "2008-03-05 12:60",
                           "2008-03-05 12:00:60",
                           "2008-03-05 12:00 ",
                           " 2008-03-05 12:00",
                           "0099-12-31 00:00",
                           "nan",
                           "inf",
                           "0x10",
                           "1e5",
                           "12a",
                           "-",
                           ".",
                           "99999999"}) {
    double t = -7;
    EXPECT_FALSE(ParseOleDate(text, &t)) << text;
    EXPECT_EQ(-7, t) << text;
  }
}

TEST(OleDateTest, WholeSecondsComeBackExactly) {
  for (double day : {-700.0, -1.0, 0.0, 1.0, 39512.0, 45000.0}) {
    for (int second : {0, 1, 3599, 43200, 86399}) {
      const double t =
          day >= 0 ? day + second / 86400.0 : day - second / 86400.0;
      std::string text;
      ASSERT_TRUE(FormatOleDate(t, &text));
      double back = 0;
      ASSERT_TRUE(ParseOleDate(text, &back)) << text;
      EXPECT_EQ(t, back) << text;
    }
  }
}

}  // namespace
}  // namespace tovalmere
