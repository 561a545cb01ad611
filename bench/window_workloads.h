// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// export --since/--until: one year of an account of ten years against the
// export of the whole, on an account of its own (account-10y under the data
// root, made once).

#ifndef TOVALMERE_BENCH_WINDOW_WORKLOADS_H_
#define TOVALMERE_BENCH_WINDOW_WORKLOADS_H_

#include "data_gen.h"
#include "suite.h"

namespace tovalmere {
namespace bench {

void AddWindowWorkloads(const Layout& layout, Suite* suite);

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_WINDOW_WORKLOADS_H_
