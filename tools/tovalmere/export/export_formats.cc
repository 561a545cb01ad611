// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
#include "export/export_formats.h"

#include "export/dump_sinks.h"
#include "export/sqlite_sink.h"

namespace tovalmere {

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
      break;
  }
  return Status::Invalid("--format html", "not built yet");
}

}  // namespace tovalmere
