// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The full-text index of a new export, built on a thread of its own while
// the rows go into the database. Tokenizing the texts takes longer than
// everything else the export does, and SQLite writes one database from one
// thread at a time, so the index goes into a database file of its own
// (OUT.index.tmp), with the very table messages_fts of the export's
// schema. Once complete, MoveInto copies its tables (those FTS5 keeps the
// index in: messages_fts_data, _idx and _config) into the export's empty
// messages_fts, which is then the same index a 'rebuild' would have made
// of the same rows.
//
// The rows are handed over in batches through a queue of a few batches: a
// caller that runs ahead of the index waits, so memory stays bounded.
//
// Its thread is the tool's one thread outside WorkAhead (util/work_ahead.h),
// and the one a file system's ThreadSafe() does not decide: it calls no
// FileSystem, only SQLite on the database of its own (the caller makes,
// moves and removes that file through the FileSystem). It is no WorkAhead
// because the work goes the other way: WorkAhead does items known up front
// ahead of a caller that takes their results, while this is one consumer
// fed by the caller with rows the walk has only just read, handing nothing
// back until the end.
//
// Add and Finish are called from one thread.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_INDEX_BUILDER_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_INDEX_BUILDER_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "export/sqlite_db.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

class SqliteIndexBuilder {
 public:
  SqliteIndexBuilder() = default;
  // Abandon()s a builder not finished.
  ~SqliteIndexBuilder();
  SqliteIndexBuilder(const SqliteIndexBuilder&) = delete;
  SqliteIndexBuilder& operator=(const SqliteIndexBuilder&) = delete;

  // Makes the index's database at path (native; a file left there by an
  // export that was stopped is replaced) and starts the thread. shown
  // names it in messages.
  Status Start(FileSystem* fs, const std::string& path,
               const std::string& shown);
  bool started() const { return thread_.joinable(); }

  // The text of the row id; has_text false for a row without one, which
  // the index counts all the same. Rows come in the order of their ids.
  void Add(int64_t id, bool has_text, const std::string& text);

  // No more rows come: the thread finishes the index while the caller goes
  // on with other work. Add must not be called after it.
  void Close();

  // Close()s, then waits for the index to be complete and on its database; the failure of
  // the thread, if any.
  Status Finish();

  // Copies the finished index into db's messages_fts, which must be empty
  // (as the schema makes it), in a transaction of its own (db has none
  // open), and removes the index's database. db must not have read or
  // written messages_fts since it was made, and is closed next: its FTS5
  // keeps what it read of the table.
  Status MoveInto(SqliteDb* db);

  // Stops the thread and removes the index's database.
  void Abandon();

 private:
  struct Row {
    int64_t id;
    bool has_text;
    std::string text;
  };
  using Batch = std::vector<Row>;

  void Run();
  Status Build();
  void Send();

  FileSystem* fs_ = nullptr;
  std::string path_;
  std::string shown_;
  SqliteDb db_;  // the thread's own while it runs
  std::thread thread_;

  Batch filling_;  // the caller's; sent when full

  std::mutex mu_;
  std::condition_variable changed_;
  std::deque<Batch> queue_;  // guarded by mu_
  bool closed_ = false;      // guarded by mu_; no more batches come
  bool stop_ = false;        // guarded by mu_; Abandon: drop the rest
  Status status_;            // guarded by mu_; the thread's failure
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_INDEX_BUILDER_H_
