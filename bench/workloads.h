// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The workloads: each operation on the generated data, its reference, and
// the memory checks.

#ifndef TOVALMERE_BENCH_WORKLOADS_H_
#define TOVALMERE_BENCH_WORKLOADS_H_

#include <string>
#include <vector>

#include "data_gen.h"
#include "suite.h"

namespace tovalmere {
namespace bench {

// A durable copy of every input into new files under out, in 1 MiB blocks:
// the reference of operations that make new files.
Task DurableCopyOf(const std::vector<std::string>& inputs,
                   const std::string& out);
// The same copy with every file synced once, after the last is written.
Task DurableOnceCopyOf(const std::vector<std::string>& inputs,
                       const std::string& out);

// The HTML export of the large source account (html_export_workload.cc),
// after the tool's other workloads.
void AddHtmlExport(const Layout& layout, const DataSizes& sizes, Suite* suite);
// Exports folder into out as HTML, code page 1252; a failure, or another
// count of contacts than want, ends the program.
void RunHtmlExport(const std::string& folder, const std::string& out,
                   size_t want);
void AddHtmlExportAgain(const Layout& layout, const DataSizes& sizes,
                        Suite* suite);

Suite MakeSuite(const Layout& layout, const DataSizes& sizes,
                const DataFacts& facts);

// Runs the one operation a memory check names, in a child process whose
// parent has put the inputs in place. False for a name it does not know.
bool RunChildOperation(const std::string& name, const Layout& layout);

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_WORKLOADS_H_
