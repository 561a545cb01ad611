// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Workload 7: the tool's HTML export of a whole account folder, against a
// durable copy of the same bytes.

#include <vector>

#include "bench_util.h"
#include "export/export_reader.h"
#include "export/html/html_sink.h"
#include "history/scramble.h"
#include "platform/file_system.h"
#include "workloads.h"

namespace tovalmere {
namespace bench {

namespace {

void RunHtmlExport(const std::string& folder, const std::string& out, size_t want) {
  FileSystem* fs = DefaultFileSystem();
  HtmlSink sink(fs, out, HtmlExportOptions());
  Status s = sink.Open();
  std::vector<ExportHistory> histories;
  if (s.ok()) s = ListHistories(fs, folder + "/", &histories);
  if (s.ok() && histories.size() != want) {
    Fatal("html export: " + std::to_string(histories.size()) + " histories, want " +
          std::to_string(want));
  }
  ExportReadOptions read;
  read.codepage = 1252;
  read.state = kScrambleInitialState;
  for (const ExportHistory& h : histories) {
    if (s.ok()) s = ExportOneHistory(fs, folder + "/" + h.name, h, read, &sink);
  }
  if (s.ok()) s = sink.Finish();
  if (!s.ok()) Fatal("html export: " + s.ToString());
}

}  // namespace

void AddHtmlExport(const Layout& layout, const DataSizes& sizes, Suite* suite) {
  const std::string source = layout.Accounts(true, true);
  const std::string out = layout.Work("html-export");
  const std::vector<std::string> inputs = FilesIn(source);
  std::vector<std::string> paths;
  for (const std::string& name : inputs) paths.push_back(source + "/" + name);
  const size_t want = inputs.size();
  Comparison c;
  c.id = "7";
  c.subject.title = "HTML export of " + std::to_string(sizes.contacts) + " contacts";
  c.subject.prepare = [out] {
    RemoveTree(out);
    SyncAll();
  };
  c.subject.run = [source, out, want] { RunHtmlExport(source, out, want); };
  // The export writes new files, each made durable once.
  c.reference = DurableCopyOf(paths, layout.Work("copy-7"));
  c.limit = 3;
  suite->comparisons.push_back(std::move(c));
}

}  // namespace bench
}  // namespace tovalmere
