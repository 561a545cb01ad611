// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere stats FOLDER`: per contact and per month, messages in and
// out, text bytes, first and last message; as a table, JSON or CSV, and
// with --svg as an activity chart.

#ifndef TOVALMERE_TOOLS_TOVALMERE_STATS_STATS_COMMAND_H_
#define TOVALMERE_TOOLS_TOVALMERE_STATS_STATS_COMMAND_H_

#include <string>

#include "commands.h"

namespace tovalmere {

enum class StatsFormat { kText, kJson, kCsv };

struct StatsOptions {
  std::string folder;
  StatsFormat format = StatsFormat::kText;
  std::string svg;  // a file to draw the chart into, when given
  bool has_contact = false;
  int32_t contact = 0;
};

int RunStats(FileSystem* fs, const StatsOptions& options, Console* console);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_STATS_STATS_COMMAND_H_
