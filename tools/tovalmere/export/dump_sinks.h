// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `export --format json`, `--format csv` and `--format txt`: one file per
// contact under OUT (CONTACT.json, CONTACT.csv, CONTACT.txt), each what
// `tovalmere dump` writes in that format for the history: the same records
// with the same fields. A contact's file is made whole in memory by a maker
// (export_sink.h), which the export may run ahead on other threads, and
// written by the sink; the files are made durable together when the folder
// takes OUT's place (staged_folder.h).

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_DUMP_SINKS_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_DUMP_SINKS_H_

#include <memory>

#include "account/dump_writer.h"
#include "export/export_sink.h"

namespace tovalmere {

// format is kJson, kCsv or kTxt.
Status OpenDumpSink(DumpFormat format, const ExportTarget& target,
                    std::unique_ptr<ExportSink>* sink);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_DUMP_SINKS_H_
