// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Workload 10: the tool's HTML export of a whole account folder, against a
// durable copy of the same bytes.

#include <sstream>
#include <vector>

#include "bench_util.h"
#include "commands/export_command.h"
#include "platform/file_system.h"
#include "workloads.h"

namespace tovalmere {
namespace bench {

void RunHtmlExport(const std::string& folder, const std::string& out,
                   size_t want) {
  ExportOptions o;
  o.folder = folder;
  o.out = out;
  o.format = ExportFormat::kHtml;
  o.codepage.mode = CodePageChoice::Mode::kNamed;
  o.codepage.codepage = 1252;
  o.tool_version = "bench";
  std::ostringstream said, err;
  Console console{&said, &err, false};
  if (RunExport(DefaultFileSystem(), o, &console) != kExitOk)
    Fatal("html export:\n" + err.str());
  const std::string whole = std::to_string(want) + " contacts exported";
  if (said.str().find(whole) == std::string::npos)
    Fatal("html export: " + said.str());
}

void AddHtmlExport(const Layout& layout, const DataSizes& sizes, Suite* suite) {
  const std::string source = layout.Accounts(true, true);
  const std::string out = layout.Work("html-export");
  const std::vector<std::string> inputs = FilesIn(source);
  std::vector<std::string> paths;
  for (const std::string& name : inputs) paths.push_back(source + "/" + name);
  const size_t want = inputs.size();
  Comparison c;
  c.id = "10";
  c.subject.title =
      "HTML export of " + std::to_string(sizes.contacts) + " contacts";
  c.subject.prepare = [out] {
    RemoveTree(out);
    SyncAll();
  };
  c.subject.run = [source, out, want] { RunHtmlExport(source, out, want); };
  // The export writes new files, each made durable once.
  c.reference = DurableCopyOf(paths, layout.Work("copy-10"));
  c.durable_once = DurableOnceCopyOf(paths, layout.Work("copy-10-once"));
  c.limit = 3;
  c.durable_once_limit = 3;
  suite->comparisons.push_back(std::move(c));
}

}  // namespace bench
}  // namespace tovalmere
