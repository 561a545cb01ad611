// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The activity charts, messages per month from the months of a tally: in
// the HTML export an inline bar chart, a large one with a year axis for the
// account and for a contact's overview, a small one (no axis) in each row
// of the contact table; for `stats --svg` a chart that stands alone.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_ACTIVITY_CHART_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_ACTIVITY_CHART_H_

#include <cstdint>
#include <string>

#include "account/contact_tally.h"

namespace tovalmere {

// A chart of counts over the months first to last (inclusive), the bars
// scaled to the largest count. With axis, years are labelled below the bars
// and each bar tells its month and count on hover. Empty for no months.
std::string ActivitySvg(const MonthTallies& months, MonthKey first,
                        MonthKey last, bool axis);

// One bar a month from the first to the last, messages in and out stacked,
// with its title (UTF-8) above. No script, no style sheet, no font or image
// from elsewhere.
std::string StandaloneActivitySvg(const MonthTallies& months,
                                  const std::string& title);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_ACTIVITY_CHART_H_
