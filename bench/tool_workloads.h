// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The tool's commands over a whole account: export to SQLite, search by
// scanning, and search through an exported database (the last on an
// account of 10 million messages, only with --with_10m: it takes minutes to
// make).

#ifndef TOVALMERE_BENCH_TOOL_WORKLOADS_H_
#define TOVALMERE_BENCH_TOOL_WORKLOADS_H_

#include <cstdint>
#include <string>

#include "data_gen.h"
#include "suite.h"

namespace tovalmere {
namespace bench {

void AddToolWorkloads(const Layout& layout, bool with_10m, Suite* suite);

// An account of contacts x events messages of a few words, with the word
// "товалмере" in one message of every fortieth contact; made once into
// folder (marked done by its file .made).
void MakeLargeAccount(const std::string& folder, int contacts, int64_t events);

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_TOOL_WORKLOADS_H_
