// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `export --format json` and `--format csv`: one file per contact under
// OUT (CONTACT.json, CONTACT.csv), each what `tovalmere dump` writes in that
// format for the history: the same records with the same fields.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_DUMP_SINKS_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_DUMP_SINKS_H_

#include <memory>

#include "account/dump_writer.h"
#include "export/export_sink.h"

namespace tovalmere {

// format is kJson or kCsv.
Status OpenDumpSink(DumpFormat format, const ExportTarget& target,
                    std::unique_ptr<ExportSink>* sink);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_DUMP_SINKS_H_
