// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere stats` over the benchmark account, against reading the
// account's bytes.

#ifndef TOVALMERE_BENCH_STATS_WORKLOADS_H_
#define TOVALMERE_BENCH_STATS_WORKLOADS_H_

#include "data_gen.h"
#include "suite.h"

namespace tovalmere {
namespace bench {

void AddStatsWorkloads(const Layout& layout, Suite* suite);

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_STATS_WORKLOADS_H_
