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
  std::unique_ptr<HtmlSink> made(new HtmlSink(target.fs, target.out, html));
  Status s = made->Open();
  if (s.ok()) *sink = std::move(made);
  return s;
}

}  // namespace

bool ParseExportFormat(const std::string& name, ExportFormat* format) {
  if (name == "sqlite") {
    *format = ExportFormat::kSqlite;
  } else if (name == "html") {
    *format = ExportFormat::kHtml;
  } else if (name == "json") {
    *format = ExportFormat::kJson;
  } else if (name == "csv") {
    *format = ExportFormat::kCsv;
  } else {
    return false;
  }
  return true;
}

Status OpenExportSink(ExportFormat format, const ExportTarget& target,
                      std::unique_ptr<ExportSink>* sink) {
  switch (format) {
    case ExportFormat::kSqlite:
      return OpenSqliteSink(target, sink);
    case ExportFormat::kJson:
      return OpenDumpSink(DumpFormat::kJson, target, sink);
    case ExportFormat::kCsv:
      return OpenDumpSink(DumpFormat::kCsv, target, sink);
    case ExportFormat::kHtml:
      return OpenHtmlSink(target, sink);
  }
  return Status::Invalid("--format", "unknown");
}

}  // namespace tovalmere
