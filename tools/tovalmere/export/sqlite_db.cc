// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/sqlite_db.h"

#include <sqlite3.h>

#include "cli/console.h"

namespace tovalmere {

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::BindNull(int i) { sqlite3_bind_null(stmt_, i); }
void SqliteStatement::BindInt(int i, int64_t v) {
  sqlite3_bind_int64(stmt_, i, v);
}
void SqliteStatement::BindDouble(int i, double v) {
  sqlite3_bind_double(stmt_, i, v);
}
void SqliteStatement::BindText(int i, const std::string& v) {
  sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()),
                    SQLITE_TRANSIENT);
}

void SqliteStatement::BindStaticText(int i, const std::string& v) {
  sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()),
                    SQLITE_STATIC);
}
void SqliteStatement::BindStaticText(int i, const char* v) {
  sqlite3_bind_text(stmt_, i, v, -1, SQLITE_STATIC);
}

Status SqliteStatement::Step(bool* row) {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    if (row != nullptr) {
      *row = true;
      return Status::OK();
    }
    sqlite3_reset(stmt_);
    return Status::Invalid("statement", "gave a row where none was expected");
  }
  if (row != nullptr) *row = false;
  if (rc == SQLITE_DONE) {
    sqlite3_reset(stmt_);
    return Status::OK();
  }
  // sqlite3_reset keeps the error code; the message must be read first.
  Status s = db_->Error(rc, "");
  sqlite3_reset(stmt_);
  return s;
}

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void SqliteStatement::Finalize() {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

int64_t SqliteStatement::ColumnInt(int i) const {
  return sqlite3_column_int64(stmt_, i);
}
double SqliteStatement::ColumnDouble(int i) const {
  return sqlite3_column_double(stmt_, i);
}
bool SqliteStatement::ColumnIsNull(int i) const {
  return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}
void SqliteStatement::BindStaticText(int i, const char* v, size_t n) {
  sqlite3_bind_text(stmt_, i, v, static_cast<int>(n), SQLITE_STATIC);
}

void SqliteStatement::BindBlob(int i, const std::string& v) {
  sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()),
                    SQLITE_TRANSIENT);
}

std::string SqliteStatement::ColumnBlob(int i) const {
  const void* bytes = sqlite3_column_blob(stmt_, i);
  if (bytes == nullptr) return std::string();
  return std::string(static_cast<const char*>(bytes),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
}

std::string SqliteStatement::ColumnText(int i) const {
  const unsigned char* text = sqlite3_column_text(stmt_, i);
  if (text == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
}

SqliteDb::~SqliteDb() { Close(); }

Status SqliteDb::OpenNew(FileSystem* fs, const std::string& path,
                         const std::string& shown) {
  std::unique_ptr<RawFile> made;
  Status s = fs->Create(path, &made);
  if (!s.ok()) return s;
  // Closed for SQLite to open it (Windows shares no writing with an open
  // working file); that it is still the file made is checked after.
  FileIdentity ours, named;
  s = made->Identity(&ours);
  KeepFirstError(&s, made->Close());
  if (s.ok()) s = Open(path, false, shown, SQLITE_OPEN_NOFOLLOW);
  if (s.ok()) s = fs->Identity(path, &named);
  if (s.ok() && ours != named) {
    s = Status::Changed(shown, "taken by another program meanwhile");
  }
  if (!s.ok()) Close();
  return s;
}

Status SqliteDb::Open(const std::string& path, bool read_only,
                      const std::string& shown) {
  return Open(path, read_only, shown, 0);
}

Status SqliteDb::Open(const std::string& path, bool read_only,
                      const std::string& shown, int more_flags) {
  // Counting the memory in use takes a lock that every allocation of every
  // connection shares; nothing here reads the count. This must come before
  // SQLite is first used, and later calls change nothing.
  static const int kNoMemoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)kNoMemoryCount;
  Close();
  shown_ = shown;
  const int flags = read_only ? SQLITE_OPEN_READONLY
                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // SQLite takes file names in UTF-8 on every system, as the file layer
  // does.
  const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 flags | more_flags | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    Status s = Error(rc, "cannot be opened");
    Close();
    return s;
  }
  sqlite3_extended_result_codes(db_, 1);
  return Status::OK();
}

Status SqliteDb::Close() {
  if (db_ == nullptr) return Status::OK();
  const int rc = sqlite3_close(db_);
  Status s = rc == SQLITE_OK ? Status::OK() : Error(rc, "cannot be closed");
  if (rc != SQLITE_OK) sqlite3_close_v2(db_);
  db_ = nullptr;
  return s;
}

Status SqliteDb::Exec(const std::string& sql) {
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? Status::OK() : Error(rc, "");
}

Status SqliteDb::Prepare(const std::string& sql, SqliteStatement* statement) {
  sqlite3_finalize(statement->stmt_);
  statement->stmt_ = nullptr;
  statement->db_ = this;
  const int rc =
      sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()),
                         &statement->stmt_, nullptr);
  return rc == SQLITE_OK ? Status::OK() : Error(rc, "");
}

int64_t SqliteDb::LastInsertRowid() const {
  return sqlite3_last_insert_rowid(db_);
}

Status SqliteDb::Error(int code, const std::string& doing) const {
  const char* message =
      db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  std::string why =
      doing.empty() ? std::string(message) : doing + " (" + message + ")";
  if ((code & 0xFF) == SQLITE_FULL)
    return Status::NoSpace(shown_, "the disk is full: " + why);
  if ((code & 0xFF) == SQLITE_IOERR || (code & 0xFF) == SQLITE_CANTOPEN) {
    return Status::IOError(shown_, why);
  }
  return Status::Invalid(shown_, why);
}

}  // namespace tovalmere
