// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `export --format sqlite`: the account as one SQLite database with a
// full-text index over the texts; docs/export.md gives the schema.
//
// A new database is written beside OUT (OUT.tmp) and takes OUT's name only
// when the export is complete and on the disk. A database of an earlier
// export is brought up to date in place, each contact's rows replaced in one
// transaction, so that a failure at any point leaves every contact as the
// one or the other export wrote it. Any other file under OUT is refused and
// left as it is.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_SINK_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_SINK_H_

#include <memory>

#include "export/export_sink.h"

namespace tovalmere {

// False in a build without libsqlite3 (a Windows one made without the
// libraries of scripts/build-windows-deps).
bool SqliteExportAvailable();

// Checks OUT and opens the sink on it; fails, saying why, when OUT is
// something else than nothing, an empty file or a database of ours.
Status OpenSqliteSink(const ExportTarget& target,
                      std::unique_ptr<ExportSink>* sink);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_SINK_H_
