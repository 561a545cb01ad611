// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/contact_tally.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "account/progress_line.h"
#include "gtest/gtest.h"
#include "text/ole_date.h"

namespace tovalmere {
namespace {

WalkPiece Event(double order_time, bool incoming, int32_t sender,
                int32_t bytes) {
  WalkPiece p;
  p.kind = WalkPiece::Kind::kEvent;
  p.has_event = true;
  p.time = order_time;
  p.order_time = order_time;
  p.direction_known = true;
  p.incoming = incoming;
  p.sender = sender;
  p.stored_bytes = bytes;
  return p;
}

WalkPiece Stretch(WalkPiece::Kind kind, int64_t length) {
  WalkPiece p;
  p.kind = kind;
  p.length = length;
  return p;
}

// 2008-03-05, 2008-03-31 and 2008-04-01, as OLE dates.
constexpr double kMar5 = 39512.5, kMar31 = 39538.25, kApr1 = 39539.0;

TEST(ContactTallyTest, CountsEveryFigureOnce) {
  ContactTally t;
  for (const WalkPiece& p : {
           Event(kMar31, true, 123, 10),
           Stretch(WalkPiece::Kind::kDamaged, 7),
           Event(kMar5, false, 900, 4),  // earlier than the one before it
           Event(1e300, true, 123, 2),   // no date: in no month
           Event(kApr1, false, 901, 1),
           Stretch(WalkPiece::Kind::kDamaged, 3),
           Stretch(WalkPiece::Kind::kCutShort, 20),
       }) {
    t.Add(p);
  }
  EXPECT_EQ(4, t.messages());
  EXPECT_EQ(2, t.all.in);
  EXPECT_EQ(2, t.all.out);
  EXPECT_EQ(17, t.all.bytes);
  // Earliest and latest dated, and the first and last in the file.
  EXPECT_TRUE(t.all.dated);
  EXPECT_EQ(kMar5, t.all.first);
  EXPECT_EQ(kApr1, t.all.last);
  EXPECT_EQ(kMar31, t.first_in_file);
  EXPECT_EQ(kApr1, t.last_in_file);
  EXPECT_EQ(2, t.order_breaks);  // March 5 after 31, and April 1 after 1e300
  EXPECT_EQ(10, t.damaged_bytes);
  EXPECT_EQ(2, t.damaged_stretches);
  EXPECT_TRUE(t.cut_short);
  EXPECT_TRUE(t.owner_known);
  EXPECT_EQ(900, t.owner);

  ASSERT_EQ(2u, t.months.size());
  const Tally& march = t.months.at(MonthKeyOf(2008, 3));
  EXPECT_EQ(1, march.in);
  EXPECT_EQ(1, march.out);
  EXPECT_EQ(14, march.bytes);
  EXPECT_EQ(kMar5, march.first);
  EXPECT_EQ(kMar31, march.last);
  EXPECT_EQ(1, t.months.at(MonthKeyOf(2008, 4)).messages());
  EXPECT_EQ(1, t.undated.in);
  EXPECT_FALSE(t.undated.dated);
}

TEST(ContactTallyTest, MonthKeysOrderAndRead) {
  const struct {
    double time;
    bool dated;
    const char* month;
  } cases[] = {
      {kMar5, true, "2008-03"}, {kApr1, true, "2008-04"},
      {2.0, true, "1900-01"},   {-1e9, false, ""},
      {1e300, false, ""},
  };
  for (const auto& c : cases) {
    MonthKey key = -7;
    EXPECT_EQ(c.dated, MonthOfTime(c.time, &key)) << c.time;
    if (c.dated) {
      EXPECT_EQ(c.month, MonthText(key)) << c.time;
    }
  }
  EXPECT_LT(MonthKeyOf(2008, 12), MonthKeyOf(2009, 1));
  EXPECT_EQ(2009, YearOf(MonthKeyOf(2009, 12)));
}

// The month a finder gives, asked in a row, is the month of the date
// SplitOleDate gives, across month and year ends, the rounding to the next
// second, times before the epoch and the ends of the years of dates.
TEST(ContactTallyTest, MonthFinderAgreesWithTheCalendarDate) {
  const double half_second = 0.5 / 86400;
  const double mar31_end = 39539.0 - half_second;  // rounds to April 1
  const double year100 = -657434.0, year9999_end = 2958466.0;
  std::vector<double> times = {
      kMar5, kMar31, mar31_end, mar31_end - 1e-7, kApr1, kMar31,
      39507.99, 39508.0,                                // 2008-02-29, 03-01
      39447.9999999, 39448.0, 39447.0,                  // the year's end
      0.0, -0.25, -1.25, -0.9999999, -31.5, -32.5, 1.0,  // the epoch's month
      year100, year100 - 0.1, year100 - 1.0, year100 + 40,
      year9999_end - 0.1, year9999_end - half_second, year9999_end - 1.5,
      year9999_end - 0.2 / 86400,  // rounds to the year 10000: no date
      std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, kMar5,
  };
  for (double t = 38990.0; t < 39800.0; t += 0.37) times.push_back(t);
  for (int pass = 0; pass < 2; ++pass) {
    MonthFinder finder;
    for (double t : times) {
      OleDateParts p;
      const bool dated = SplitOleDate(t, &p);
      MonthKey key = -7, one = -7;
      ASSERT_EQ(dated, finder.Find(t, &key)) << std::to_string(t);
      ASSERT_EQ(dated, MonthOfTime(t, &one)) << std::to_string(t);
      if (dated) {
        ASSERT_EQ(MonthKeyOf(p.year, p.month), key) << std::to_string(t);
        ASSERT_EQ(key, one) << std::to_string(t);
      }
    }
    std::reverse(times.begin(), times.end());
  }
}

TEST(ProgressLineTest, DrawsOverItselfAndClearsBeforeOtherOutput) {
  std::ostringstream out, err;
  Console console{&out, &err, true};
  {
    ProgressLine line(&console, "files");
    line.Show(1, 10);
    line.Show(10, 10);  // all done: only cleared
  }
  EXPECT_EQ("\rtovalmere: 1 of 10 files done\r" + std::string(29, ' ') + "\r",
            err.str());

  err.str("");
  console.progress = false;  // nobody watches: nothing at all
  {
    AccountProgress progress(&console, "exported", 3, 3000000);
    progress.Update(1, 1000000);
  }
  EXPECT_EQ("", err.str());

  console.progress = true;
  {
    AccountProgress progress(&console, "exported", 3, 3000000);
    progress.Update(1, 1000000);
  }
  const std::string shown =
      "tovalmere: exported 1 of 3 contacts, 1.0 MB of 3.0 MB";
  EXPECT_EQ("\r" + shown + "\r" + std::string(shown.size(), ' ') + "\r",
            err.str());
}

}  // namespace
}  // namespace tovalmere
