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
#include <functional>
#include <string>

#include "cli/command.h"
#include "data_gen.h"
#include "suite.h"

namespace tovalmere {
namespace bench {

void AddToolWorkloads(const Layout& layout, bool with_10m, Suite* suite);

// "97 MB".
std::string Megabytes(int64_t bytes);
// Runs one of the tool's commands with its output kept, failing the program
// when it fails.
std::string Run(const std::function<int(Console*)>& command,
                const std::string& what);
// search of folder, or through db, code page 1251; nothing found (status 1,
// as grep's) is no failure: the callers check the output.
std::string Search(const std::string& folder, const std::string& db,
                   const std::string& query);

// An account of contacts x events messages of a few words, with the word
// "товалмере" in one message of every fortieth contact; made once into
// folder (marked done by its file .made).
void MakeLargeAccount(const std::string& folder, int contacts, int64_t events);

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_TOOL_WORKLOADS_H_
