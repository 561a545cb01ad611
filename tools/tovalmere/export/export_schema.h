// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The schema of an exported database (docs/export.md), and how a database
// is known to be one: its tovalmere_meta table names the format and the
// schema's version.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_SCHEMA_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_SCHEMA_H_

#include <string>

#include "export/sqlite_db.h"

namespace tovalmere {

constexpr char kExportFormatName[] = "tovalmere export";
constexpr int kExportSchemaVersion = 3;

// The tables, without the indexes that a new export makes after its rows
// (kExportIndexes). kExportFtsTable is the full-text index's part of it.
extern const char kExportSchema[];
extern const char kExportIndexes[];
extern const char kExportFtsTable[];

// Brings an export of schema 2 to this one, in the caller's transaction;
// the full-text index is made again from the rows.
extern const char kExportUpgradeFrom2[];

// OK when db is an export of ours of this schema's version, or, given
// schema_version, of one that kExportUpgradeFrom2 brings up to it (then
// *schema_version says which). Otherwise Invalid, saying what it is
// instead; db is only read.
Status CheckExportDatabase(SqliteDb* db, const std::string& shown,
                           int* schema_version = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_SCHEMA_H_
