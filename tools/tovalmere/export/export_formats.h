// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The formats `tovalmere export` writes, each one ExportSink.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_FORMATS_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_FORMATS_H_

#include <memory>
#include <string>
#include <vector>

#include "export/export_sink.h"
#include "util/status.h"

namespace tovalmere {

enum class ExportFormat { kSqlite, kHtml, kJson, kCsv, kTxt };

// The formats' names, the default first: "sqlite", "html", "json", "csv", "txt".
std::vector<std::string> ExportFormatNames();

// One of ExportFormatNames; false for another name.
bool ParseExportFormat(const std::string& name, ExportFormat* format);

// Checks OUT and makes the sink of format on it.
Status OpenExportSink(ExportFormat format, const ExportTarget& target,
                      std::unique_ptr<ExportSink>* sink);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_FORMATS_H_
