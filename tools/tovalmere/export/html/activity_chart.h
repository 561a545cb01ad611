// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Messages per month as an inline SVG bar chart: a large one with a year
// axis for the account and for a contact's overview, a small one (no axis)
// in each row of the contact table.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_ACTIVITY_CHART_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_ACTIVITY_CHART_H_

#include <cstdint>
#include <map>
#include <string>

namespace tovalmere {

// Months count as year * 12 + (month - 1).
using MonthCounts = std::map<int32_t, int64_t>;

inline int32_t MonthKey(int year, int month) { return year * 12 + month - 1; }

// A chart of counts over the months first to last (inclusive), the bars
// scaled to the largest count. With axis, years are labelled below the bars
// and each bar tells its month and count on hover. Empty for no months.
std::string ActivitySvg(const MonthCounts& counts, int32_t first, int32_t last,
                        bool axis);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_ACTIVITY_CHART_H_
