// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The one table the benchmark prints: every ratio with its limit, every
// memory figure with its bound, and the machine they were taken on.

#ifndef TOVALMERE_BENCH_REPORT_H_
#define TOVALMERE_BENCH_REPORT_H_

#include <string>
#include <vector>

#include "suite.h"

namespace tovalmere {
namespace bench {

// Cores, CPU model, memory, kernel, and the file system data_root is on.
std::string MachineSummary(const std::string& data_root);

double Median(std::vector<double> values);

// The table; `heading` goes above it. True when every limit shown is met.
std::string ResultTable(const Suite& suite, const std::string& heading,
                        bool* all_met);

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_REPORT_H_
