// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Workloads 11, 12 and 13: the tool's JSON, CSV and txt exports of the
// large source account, each against a durable copy of its own output.

#ifndef TOVALMERE_BENCH_PLAIN_EXPORT_WORKLOADS_H_
#define TOVALMERE_BENCH_PLAIN_EXPORT_WORKLOADS_H_

#include "data_gen.h"
#include "suite.h"

namespace tovalmere {
namespace bench {

void AddPlainExports(const Layout& layout, const DataSizes& sizes,
                     Suite* suite);

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_PLAIN_EXPORT_WORKLOADS_H_
