// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A thin layer over SQLite (Debian's libsqlite3; on Windows a static build
// of Debian's sources) for the export and for searching an exported
// database: one connection, prepared statements, and every failure as a
// Status (a full disk as NoSpace) that names the database.
//
// Not thread safe.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_DB_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_DB_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "util/status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tovalmere {

class SqliteDb;

class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters count from 1.
  void BindNull(int i);
  void BindInt(int i, int64_t v);
  void BindDouble(int i, double v);
  void BindText(int i, const std::string& v);  // copied: v may change at once
  // Not copied: v must stay as it is until the statement is stepped.
  void BindStaticText(int i, const std::string& v);
  void BindStaticText(int i, const char* v);  // a literal
  void BindStaticText(int i, const char* v, size_t n);
  void BindBlob(int i, const std::string& v);  // copied

  // Runs one step: *row tells whether a row came; without row, a step that
  // gives a row is an error. The statement is reset after the last row.
  Status Step(bool* row = nullptr);
  void Reset();
  // Releases the statement; it must be prepared again to be used.
  void Finalize();

  int64_t ColumnInt(int i) const;
  double ColumnDouble(int i) const;
  bool ColumnIsNull(int i) const;
  std::string ColumnText(int i) const;
  std::string ColumnBlob(int i) const;

 private:
  friend class SqliteDb;
  SqliteDb* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDb {
 public:
  SqliteDb() = default;
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Opens path, in the file layer's form (read_only: never written, never
  // created; else created when missing). shown names the database in messages.
  Status Open(const std::string& path, bool read_only,
              const std::string& shown);
  // Makes path a new, empty database, never through what was under the
  // name: the file layer makes the file (FileSystem::Create), and SQLite
  // opens it without following a link, while it is still the file made.
  Status OpenNew(FileSystem* fs, const std::string& path,
                 const std::string& shown);
  Status Close();
  bool is_open() const { return db_ != nullptr; }

  Status Exec(const std::string& sql);
  Status Prepare(const std::string& sql, SqliteStatement* statement);
  int64_t LastInsertRowid() const;

  // The Status for the connection's last error.
  Status Error(int code, const std::string& doing) const;

 private:
  Status Open(const std::string& path, bool read_only, const std::string& shown,
              int more_flags);
  sqlite3* db_ = nullptr;
  std::string shown_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_DB_H_
