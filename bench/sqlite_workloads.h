// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The SQLite export against Debian's sqlite3 building the same database
// from the same rows, the export again after one new message, queries
// through an exported database of 10 million messages (only with
// --with_10m), and the export's peak memory as the account grows.

#ifndef TOVALMERE_BENCH_SQLITE_WORKLOADS_H_
#define TOVALMERE_BENCH_SQLITE_WORKLOADS_H_

#include <string>

#include "data_gen.h"
#include "suite.h"

namespace tovalmere {
namespace bench {

void AddSqliteWorkloads(const Layout& layout, bool with_10m, Suite* suite);

// The operations the memory checks run in a child; false for another name.
bool RunSqliteChild(const std::string& name, const Layout& layout);

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_SQLITE_WORKLOADS_H_
