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
// takes OUT's place (staged_folder.h). A large history's file is written by
// its maker as it goes instead, so that memory stays bounded.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_DUMP_SINKS_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_DUMP_SINKS_H_

#include <cstdint>
#include <memory>

#include "account/dump_writer.h"
#include "export/export_sink.h"

namespace tovalmere {

// A history larger than this is not made in memory: its file is written
// as it is read, and made durable on its own.
constexpr int64_t kDumpStreamAbove = int64_t{16} << 20;

// format is kJson, kCsv or kTxt. stream_above: the size in bytes of a
// history above which its file is written as it is read.
Status OpenDumpSink(DumpFormat format, const ExportTarget& target,
                    std::unique_ptr<ExportSink>* sink,
                    int64_t stream_above = kDumpStreamAbove);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_DUMP_SINKS_H_
