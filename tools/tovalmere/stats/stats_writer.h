// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The forms `tovalmere stats` writes its figures in, one function each
// format: they only format the tallies the account's walk counted. Per
// contact, a row for each month in order, then "none" for the messages
// whose time is no date, then the contact's total ("all"); last the
// account's.

#ifndef TOVALMERE_TOOLS_TOVALMERE_STATS_STATS_WRITER_H_
#define TOVALMERE_TOOLS_TOVALMERE_STATS_STATS_WRITER_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "account/contact_tally.h"

namespace tovalmere {

enum class StatsFormat { kText, kJson, kCsv };

struct ContactActivity {
  std::string file;
  int32_t contact = 0;
  std::string name;  // from --names; empty: none
  ContactTally tally;
};

void WriteStats(StatsFormat format,
                const std::vector<ContactActivity>& contacts, const Tally& all,
                std::ostream* out);

// The chart of `stats --svg` is StandaloneActivitySvg
// (export/html/activity_chart.h).

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_STATS_STATS_WRITER_H_
