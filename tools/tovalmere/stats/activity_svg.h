// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `stats --svg`: the account's activity as a bar chart, one bar a month
// from the first to the last, messages in and out stacked. The SVG stands
// alone: no script, no style sheet, no font or image from elsewhere.

#ifndef TOVALMERE_TOOLS_TOVALMERE_STATS_ACTIVITY_SVG_H_
#define TOVALMERE_TOOLS_TOVALMERE_STATS_ACTIVITY_SVG_H_

#include <map>
#include <string>

#include "stats/activity.h"

namespace tovalmere {

// months as ContactActivity has them ("none" is left out); title in UTF-8.
std::string ActivitySvg(const std::map<std::string, Tally>& months,
                        const std::string& title);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_STATS_ACTIVITY_SVG_H_
