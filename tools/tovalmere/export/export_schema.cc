// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/export_schema.h"

namespace tovalmere {

// One text for both: an index built apart is copied into the export's.
// The index is of messages.words, the text's words already folded by the
// tool's word rule and parted by single spaces; the ascii tokenizer parts
// there and nowhere else (no word holds an ASCII character but a letter or
// a digit), so the index's words are the tool's and a query of the plain
// sqlite3 program needs nothing of the tool. The content table is named
// in double quotes: that is how other programs (sqlite-utils, Datasette)
// find the table a full-text index is of.
#define TOVALMERE_EXPORT_FTS_TABLE                                   \
  "CREATE VIRTUAL TABLE messages_fts USING fts5(\n"                  \
  "  words, content=\"messages\", content_rowid='id', columnsize=0,\n" \
  "  tokenize='ascii'\n"                                             \
  ");\n"

const char kExportSchema[] = R"sql(
CREATE TABLE tovalmere_meta(
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE contacts(
  id                INTEGER PRIMARY KEY,
  file              TEXT NOT NULL UNIQUE,
  contact           INTEGER NOT NULL,
  owner             INTEGER,
  messages          INTEGER NOT NULL,
  incoming          INTEGER NOT NULL,
  outgoing          INTEGER NOT NULL,
  damaged_bytes     INTEGER NOT NULL,
  damaged_stretches INTEGER NOT NULL,
  cut_short         INTEGER NOT NULL,
  first_time        TEXT,
  last_time         TEXT,
  codepage          INTEGER NOT NULL,
  source            TEXT NOT NULL,
  bytes             INTEGER NOT NULL,
  first_row         INTEGER,
  last_row          INTEGER,
  exported          TEXT NOT NULL,
  name              TEXT,
  history_identity  TEXT,
  read_with         TEXT
);
CREATE TABLE messages(
  id          INTEGER PRIMARY KEY,
  contact     INTEGER NOT NULL,
  type        TEXT NOT NULL,
  time        TEXT,
  time_value  REAL,
  fitted_time TEXT,
  direction   TEXT,
  sender      INTEGER,
  class       INTEGER,
  msg_type    INTEGER,
  text_length INTEGER,
  text        TEXT,
  file        TEXT NOT NULL,
  offset      INTEGER NOT NULL,
  length      INTEGER NOT NULL,
  words       TEXT
);
)sql" TOVALMERE_EXPORT_FTS_TABLE;

const char kExportFtsTable[] = TOVALMERE_EXPORT_FTS_TABLE;

const char kExportIndexes[] = R"sql(
CREATE INDEX messages_by_contact ON messages(contact, time_value);
)sql";

// An export of schema 2 differs in these only: its full-text index names
// its content table in single quotes, which other programs do not find,
// and contacts lacks the last three columns.
const char kExportUpgradeFrom2[] = R"sql(
ALTER TABLE contacts ADD COLUMN name TEXT;
ALTER TABLE contacts ADD COLUMN history_identity TEXT;
ALTER TABLE contacts ADD COLUMN read_with TEXT;
DROP TABLE messages_fts;
)sql" TOVALMERE_EXPORT_FTS_TABLE R"sql(
INSERT INTO messages_fts(messages_fts) VALUES('rebuild');
UPDATE tovalmere_meta SET value = '3' WHERE key = 'schema';
)sql";

Status CheckExportDatabase(SqliteDb* db, const std::string& shown,
                           int* schema_version) {
  SqliteStatement q;
  const Status s = db->Prepare(
      "SELECT key, value FROM tovalmere_meta "
      "WHERE key IN ('format', 'schema')",
      &q);
  if (!s.ok()) {
    return Status::Invalid(shown, "is not a database of a tovalmere export (" +
                                      s.ToString() + ")");
  }
  std::string format, schema;
  bool row = false;
  for (;;) {
    const Status step = q.Step(&row);
    if (!step.ok())
      return Status::Invalid(shown, "cannot be read: " + step.ToString());
    if (!row) break;
    (q.ColumnText(0) == "format" ? format : schema) = q.ColumnText(1);
  }
  if (format != kExportFormatName) {
    return Status::Invalid(shown, "is not a database of a tovalmere export");
  }
  if (schema == "2" && schema_version != nullptr) {
    *schema_version = 2;
    return Status::OK();
  }
  if (schema_version != nullptr) *schema_version = kExportSchemaVersion;
  if (schema == "2") {
    return Status::Invalid(shown,
                           "is a tovalmere export of schema 2, made by an "
                           "earlier version; export into it again to bring "
                           "it up to schema " +
                               std::to_string(kExportSchemaVersion));
  }
  if (schema != std::to_string(kExportSchemaVersion)) {
    return Status::Invalid(shown, "is a tovalmere export of schema " + schema +
                                      ", which this version (schema " +
                                      std::to_string(kExportSchemaVersion) +
                                      ") does not know");
  }
  return Status::OK();
}

}  // namespace tovalmere
