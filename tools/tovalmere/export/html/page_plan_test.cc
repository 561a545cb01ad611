// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/page_plan.h"

#include <string>
#include <vector>

#include "export/html/activity_chart.h"
#include "gtest/gtest.h"

namespace tovalmere {
namespace {

// The pages cover every item once, in order, none longer than limit.
void ExpectCovers(const std::vector<PlannedPage>& pages, size_t items,
                  size_t limit) {
  size_t at = 0;
  for (const PlannedPage& p : pages) {
    EXPECT_EQ(p.begin, at) << p.key;
    EXPECT_GT(p.end, p.begin) << p.key;
    EXPECT_LE(p.end - p.begin, limit) << p.key;
    at = p.end;
  }
  EXPECT_EQ(at, items);
}

std::vector<std::string> Keys(const std::vector<PlannedPage>& pages) {
  std::vector<std::string> keys;
  for (const PlannedPage& p : pages) keys.push_back(p.key);
  return keys;
}

TEST(PagePlanTest, ShortHistoryIsOnePage) {
  const std::vector<PlannedPage> pages =
      PlanPages(std::vector<int32_t>(10, MonthKeyOf(2024, 3)), 10);
  EXPECT_EQ(Keys(pages), std::vector<std::string>{"all"});
  ExpectCovers(pages, 10, 10);
}

TEST(PagePlanTest, YearsThatFitArePagesAndTheOthersMonths) {
  // 2022: 6 items; 2023: 12 items in March and April; undated ones first.
  std::vector<int32_t> months = {-1, -1};
  for (int i = 0; i < 6; ++i) months.push_back(MonthKeyOf(2022, 1 + i));
  for (int i = 0; i < 7; ++i) months.push_back(MonthKeyOf(2023, 3));
  for (int i = 0; i < 5; ++i) months.push_back(MonthKeyOf(2023, 4));
  const std::vector<PlannedPage> pages = PlanPages(months, 8);
  EXPECT_EQ(Keys(pages), (std::vector<std::string>{"undated", "2022", "2023-03",
                                                   "2023-04"}));
  EXPECT_EQ(pages[2].label, "2023-03");
  EXPECT_EQ(pages[2].year, 2023);
  ExpectCovers(pages, months.size(), 8);
}

TEST(PagePlanTest, TwoHundredThousandMessagesNoPageTooLong) {
  // Four years, almost all in one month of the last: parts of that month.
  std::vector<int32_t> months;
  for (int i = 0; i < 50000; ++i)
    months.push_back(MonthKeyOf(2020 + i / 12500, 1 + i % 12500 / 1042));
  months.resize(200000, MonthKeyOf(2024, 7));
  const std::vector<PlannedPage> pages = PlanPages(months, 5000);
  ExpectCovers(pages, months.size(), 5000);
  EXPECT_EQ(pages.front().key, "2020-01");
  EXPECT_EQ(pages.back().key, "2024-07-30");
  EXPECT_EQ(pages.back().label, "2024-07, part 30");
}

}  // namespace
}  // namespace tovalmere
