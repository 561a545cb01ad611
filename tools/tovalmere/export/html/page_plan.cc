// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/page_plan.h"

#include "account/contact_tally.h"

namespace tovalmere {

namespace {

// The end of the run of items from begin whose key(month) is the same.
template <typename Key>
size_t RunEnd(const std::vector<int32_t>& months, size_t begin, Key key) {
  size_t end = begin;
  while (end < months.size() && key(months[end]) == key(months[begin])) ++end;
  return end;
}

// Pages of at most limit items over [begin, end), one when it fits.
void Cut(size_t begin, size_t end, size_t limit, const std::string& key,
         const std::string& label, int year, std::vector<PlannedPage>* pages) {
  if (end - begin <= limit) {
    pages->push_back(PlannedPage{begin, end, key, label, year});
    return;
  }
  int part = 1;
  for (size_t at = begin; at < end; at += limit, ++part) {
    const size_t stop = end - at > limit ? at + limit : end;
    pages->push_back(PlannedPage{at, stop, key + "-" + std::to_string(part),
                                 label + ", part " + std::to_string(part),
                                 year});
  }
}

}  // namespace

std::vector<PlannedPage> PlanPages(const std::vector<int32_t>& months,
                                   size_t limit) {
  std::vector<PlannedPage> pages;
  if (limit == 0) limit = 1;
  if (months.size() <= limit) {
    pages.push_back(PlannedPage{0, months.size(), "all", "all", 0});
    return pages;
  }
  for (size_t begin = 0; begin < months.size();) {
    const size_t end = RunEnd(months, begin, YearOf);
    const int32_t year = YearOf(months[begin]);
    if (year < 0) {
      Cut(begin, end, limit, "undated", "no date", 0, &pages);
    } else if (end - begin <= limit) {
      pages.push_back(PlannedPage{begin, end, std::to_string(year),
                                  std::to_string(year), year});
    } else {
      for (size_t at = begin; at < end;) {
        const size_t stop = RunEnd(months, at, [](int32_t m) { return m; });
        Cut(at, stop, limit, MonthText(months[at]), MonthText(months[at]), year,
            &pages);
        at = stop;
      }
    }
    begin = end;
  }
  return pages;
}

}  // namespace tovalmere
