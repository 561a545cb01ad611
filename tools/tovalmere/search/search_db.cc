// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "search/search_db.h"

#if TOVALMERE_HAVE_SQLITE

#include "export/export_schema.h"
#include "export/sqlite_db.h"
#include "text/utf8.h"

namespace tovalmere {

bool DatabaseSearchAvailable() { return true; }

Status SearchDatabase(const std::string& path, const std::string& shown,
                      const TextQuery& query,
                      const std::function<void(const SearchHit&)>& found) {
  SqliteDb db;
  Status s = db.Open(path, true, shown);
  if (s.ok()) s = CheckExportDatabase(&db, shown);
  if (!s.ok()) return s;
  const std::string columns =
      "SELECT m.contact, m.file, m.offset, m.time_value, m.direction, "
      "m.sender, m.text ";
  const std::string order = " ORDER BY m.contact, m.file, m.id";
  SqliteStatement q;
  s = query.is_regex()
          ? db.Prepare(
                columns + "FROM messages m WHERE m.type = 'event'" + order, &q)
          : db.Prepare(columns +
                           "FROM messages_fts JOIN messages m ON m.id = "
                           "messages_fts.rowid "
                           "WHERE messages_fts MATCH ?1 AND m.type = 'event'" +
                           order,
                       &q);
  if (!s.ok()) return s;
  if (!query.is_regex()) q.BindText(1, query.Fts5Expression());
  SearchHit hit;
  for (;;) {
    bool row = false;
    s = q.Step(&row);
    if (!s.ok() || !row) return s;
    hit.text.clear();
    Utf8ToUtf16(q.ColumnText(6), &hit.text);
    // The index decides for words; the spans are only for showing them,
    // so a row the index found is shown even without one.
    const bool matched = query.Match(hit.text, &hit.spans);
    if (query.is_regex() && !matched) continue;
    hit.contact = static_cast<int32_t>(q.ColumnInt(0));
    hit.file = q.ColumnText(1);
    hit.offset = q.ColumnInt(2);
    hit.time = q.ColumnDouble(3);
    hit.direction_known = !q.ColumnIsNull(4);
    hit.incoming = q.ColumnText(4) == "in";
    hit.sender = static_cast<int32_t>(q.ColumnInt(5));
    found(hit);
  }
}

}  // namespace tovalmere

#else  // !TOVALMERE_HAVE_SQLITE

namespace tovalmere {

bool DatabaseSearchAvailable() { return false; }

Status SearchDatabase(const std::string&, const std::string& shown,
                      const TextQuery&,
                      const std::function<void(const SearchHit&)>&) {
  return Status::Invalid(
      shown,
      "searching a database is not available in this build (it has "
      "no SQLite library)");
}

}  // namespace tovalmere

#endif  // TOVALMERE_HAVE_SQLITE
