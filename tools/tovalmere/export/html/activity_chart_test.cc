// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/activity_chart.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

struct Label {
  double x;
  std::string text;
};

// The labels of a chart: <text> elements whose text is a year or a month
// ("2007", "2006-12"), with their x, in the order drawn.
std::vector<Label> Labels(const std::string& svg) {
  std::vector<Label> labels;
  for (size_t at = svg.find("<text"); at != std::string::npos;
       at = svg.find("<text", at + 1)) {
    const size_t open_end = svg.find('>', at);
    const size_t close = svg.find("</text>", open_end);
    const size_t x = svg.find(" x=\"", at);
    if (open_end == std::string::npos || close == std::string::npos ||
        x == std::string::npos || x > open_end)
      continue;
    const std::string text = svg.substr(open_end + 1, close - open_end - 1);
    const bool year = text.size() == 4 || (text.size() == 7 && text[4] == '-');
    if (!year || text.find_first_not_of("0123456789-") != std::string::npos)
      continue;
    labels.push_back({std::stod(svg.substr(x + 4)), text});
  }
  return labels;
}

// Every month from first to last with one message in it.
MonthTallies Months(MonthKey first, MonthKey last) {
  MonthTallies months;
  for (MonthKey m = first; m <= last; ++m) months[m].in = 1;
  return months;
}

// Spans that crowded the labels: a first month just before a January, and
// decades of months, where a year's bars are narrower than its label.
TEST(ActivityChartTest, AxisLabelsNeverOverlap) {
  const struct {
    MonthKey first, last;
  } kSpans[] = {
      {MonthKeyOf(2006, 1), MonthKeyOf(2006, 1)},
      {MonthKeyOf(2006, 12), MonthKeyOf(2007, 2)},
      {MonthKeyOf(2006, 11), MonthKeyOf(2009, 6)},
      {MonthKeyOf(2006, 1), MonthKeyOf(2024, 12)},
      {MonthKeyOf(2006, 1), MonthKeyOf(2031, 12)},
      {MonthKeyOf(1980, 7), MonthKeyOf(2026, 3)},
      {MonthKeyOf(1900, 1), MonthKeyOf(2026, 12)},
  };
  for (const auto& span : kSpans) {
    const MonthTallies months = Months(span.first, span.last);
    const std::string what =
        MonthText(span.first) + " to " + MonthText(span.last);
    // Font sizes: the standalone chart's 12, the page's 11 (its style
    // sheet); a digit of a sans-serif font is under 0.6 of it wide.
    const struct {
      std::string svg;
      double font;
    } kCharts[] = {
        {StandaloneActivitySvg(months, "t"), 12},
        {ActivitySvg(months, span.first, span.last, true), 11},
    };
    for (const auto& chart : kCharts) {
      const std::vector<Label> labels = Labels(chart.svg);
      ASSERT_FALSE(labels.empty()) << what << "\n" << chart.svg;
      for (size_t i = 1; i < labels.size(); ++i) {
        const Label& a = labels[i - 1];
        EXPECT_LT(a.x + 0.6 * chart.font * a.text.size(), labels[i].x)
            << what << ": " << a.text << " runs into " << labels[i].text;
      }
    }
    // The standalone chart names its first month.
    EXPECT_EQ(MonthText(span.first),
              Labels(StandaloneActivitySvg(months, "t"))[0].text)
        << what;
  }
}

// Where there is room, every year is labelled.
TEST(ActivityChartTest, EveryYearIsLabelledWhereThereIsRoom) {
  const MonthTallies months = Months(MonthKeyOf(2006, 1), MonthKeyOf(2009, 12));
  std::vector<std::string> texts;
  for (const Label& l :
       Labels(StandaloneActivitySvg(months, "t")))
    texts.push_back(l.text);
  EXPECT_EQ(std::vector<std::string>({"2006-01", "2007", "2008", "2009"}),
            texts);
  texts.clear();
  for (const Label& l : Labels(ActivitySvg(months, MonthKeyOf(2006, 1),
                                           MonthKeyOf(2009, 12), true)))
    texts.push_back(l.text);
  EXPECT_EQ(std::vector<std::string>({"2006", "2007", "2008", "2009"}), texts);
}

}  // namespace
}  // namespace tovalmere
