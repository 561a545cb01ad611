// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
#include "export/export_formats.h"

#include "cli/command_util.h"
#include "export/dump_sinks.h"
#include "export/html/html_sink.h"
#include "export/sqlite_sink.h"

namespace tovalmere {

namespace {

Status OpenHtmlSink(const ExportTarget& target,
                    std::unique_ptr<ExportSink>* sink) {
  HtmlExportOptions html;
  std::string named = target.source;
  while (named.size() > 1 && (named.back() == '/' || named.back() == '\\'))
    named.pop_back();
  const std::string name = FileNameOf(named, target.fs->Separator());
  html.title = name.empty() || name == "." ? "Message history"
                                           : "Message history: " + name;
  if (target.page_messages > 0) html.page_messages = target.page_messages;
  html.tool_version = target.tool_version;
  html.state = target.state;
  html.reading = target.reading;
  html.names = target.names;
  std::unique_ptr<HtmlSink> made(new HtmlSink(target.fs, target.out, html));
  Status s = made->Open();
  if (s.ok()) *sink = std::move(made);
  return s;
}

Status OpenJsonSink(const ExportTarget& target,
                    std::unique_ptr<ExportSink>* sink) {
  return OpenDumpSink(DumpFormat::kJson, target, sink);
}

Status OpenCsvSink(const ExportTarget& target,
                   std::unique_ptr<ExportSink>* sink) {
  return OpenDumpSink(DumpFormat::kCsv, target, sink);
}

Status OpenTxtSink(const ExportTarget& target,
                   std::unique_ptr<ExportSink>* sink) {
  return OpenDumpSink(DumpFormat::kTxt, target, sink);
}

// Every format, the default first: a new one is a sink and a line here.
const struct {
  const char* name;
  ExportFormat format;
  Status (*open)(const ExportTarget&, std::unique_ptr<ExportSink>*);
} kFormats[] = {
    {"sqlite", ExportFormat::kSqlite, OpenSqliteSink},
    {"html", ExportFormat::kHtml, OpenHtmlSink},
    {"json", ExportFormat::kJson, OpenJsonSink},
    {"csv", ExportFormat::kCsv, OpenCsvSink},
    {"txt", ExportFormat::kTxt, OpenTxtSink},
};

}  // namespace

std::vector<std::string> ExportFormatNames() {
  std::vector<std::string> names;
  for (const auto& f : kFormats) names.push_back(f.name);
  return names;
}

bool ParseExportFormat(const std::string& name, ExportFormat* format) {
  for (const auto& f : kFormats) {
    if (name == f.name) {
      *format = f.format;
      return true;
    }
  }
  return false;
}

Status OpenExportSink(ExportFormat format, const ExportTarget& target,
                      std::unique_ptr<ExportSink>* sink) {
  for (const auto& f : kFormats) {
    if (format == f.format) return f.open(target, sink);
  }
  return Status::Invalid("--format", "unknown");
}

}  // namespace tovalmere
