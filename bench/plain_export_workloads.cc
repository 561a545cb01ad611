// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "plain_export_workloads.h"

#include <memory>
#include <sstream>
#include <vector>

#include "bench_util.h"
#include "commands/export_command.h"
#include "platform/file_system.h"

namespace tovalmere {
namespace bench {

namespace {

void RunPlainExport(ExportFormat format, const std::string& folder,
                    const std::string& out, size_t want) {
  ExportOptions o;
  o.folder = folder;
  o.out = out;
  o.format = format;
  o.codepage.mode = CodePageChoice::Mode::kNamed;
  o.codepage.codepage = 1252;
  std::ostringstream said, err;
  Console console{&said, &err, false};
  if (RunExport(DefaultFileSystem(), o, &console) != kExitOk)
    Fatal("export:\n" + err.str());
  const std::string whole = std::to_string(want) + " contacts exported";
  if (said.str().find(whole) == std::string::npos)
    Fatal("export: " + said.str());
}

// The files an export made in out, by path, the marker too.
std::vector<std::string> OutputFiles(const std::string& out) {
  std::vector<std::string> paths;
  for (const std::string& name : FilesIn(out))
    paths.push_back(out + "/" + name);
  return paths;
}

// A copy of the files of an export made once into sample (the same files,
// the same sizes), each flushed when written (each_file) or all once at the
// end.
Task CopyOfOutput(const std::string& sample, const std::string& out,
                  bool each_file, std::function<void()> make_sample) {
  auto files = std::make_shared<std::vector<std::string>>();
  Task t;
  t.title = each_file ? "copy+fsync of its output" : "copy of its output";
  t.prepare = [=] {
    if (files->empty()) {
      if (!Exists(sample + "/.tovalmere-export")) make_sample();
      *files = OutputFiles(sample);
    }
    RemoveTree(out);
    MakeFolders(out);
    SyncAll();
  };
  t.run = [=] {
    for (size_t i = 0; i < files->size(); ++i)
      CopyFileBlocks((*files)[i], out + "/" + std::to_string(i), each_file);
    if (!each_file) {
      for (size_t i = 0; i < files->size(); ++i)
        SyncFile(out + "/" + std::to_string(i));
    }
  };
  return t;
}

}  // namespace

void AddPlainExports(const Layout& layout, const DataSizes& sizes,
                     Suite* suite) {
  const std::string source = layout.Accounts(true, true);
  const size_t want = FilesIn(source).size();
  const struct {
    const char* id;
    const char* name;
    ExportFormat format;
  } kFormats[] = {
      {"11", "json", ExportFormat::kJson},
      {"12", "csv", ExportFormat::kCsv},
      {"13", "txt", ExportFormat::kTxt},
  };
  for (const auto& f : kFormats) {
    const ExportFormat format = f.format;
    const std::string out = layout.Work(std::string(f.name) + "-export");
    const std::string sample =
        layout.Work(std::string(f.name) + "-export-sample");
    auto make_sample = [format, source, sample, want] {
      RemoveTree(sample);
      RunPlainExport(format, source, sample, want);
    };
    Comparison c;
    c.id = f.id;
    c.subject.title = std::string(f.name) + " export of " +
                      std::to_string(sizes.contacts) + " contacts";
    c.subject.prepare = [out] {
      RemoveTree(out);
      SyncAll();
    };
    c.subject.run = [format, source, out, want] {
      RunPlainExport(format, source, out, want);
    };
    // The export writes new files, each made durable once.
    c.reference = CopyOfOutput(sample, layout.Work(std::string("copy-") + f.id),
                               true, make_sample);
    c.durable_once =
        CopyOfOutput(sample, layout.Work(std::string("copy-") + f.id + "-once"),
                     false, make_sample);
    c.limit = 3;
    suite->comparisons.push_back(std::move(c));
  }
}

}  // namespace bench
}  // namespace tovalmere
