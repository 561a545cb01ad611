// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// How a contact's history is cut into pages, so that no page is too long
// to open at once: one page when it is short enough, else a page per year,
// a year too long is cut into months, and a month too long into parts.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_PAGE_PLAN_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_PAGE_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovalmere {

struct PlannedPage {
  size_t begin = 0, end = 0;  // the items [begin, end)
  std::string
      key;  // for file names: "all", "2024", "2024-03", "2024-03-2", "undated"
  std::string
      label;     // for people: "2024", "2024-03", "2024-03, part 2", "no date"
  int year = 0;  // 0 for "all" and "undated"
};

// months[i] is the month key (activity_chart.h) of item i, in time order,
// or -1 for the items before the first dated one. Every page holds at most
// limit items.
std::vector<PlannedPage> PlanPages(const std::vector<int32_t>& months,
                                   size_t limit);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_PAGE_PLAN_H_
