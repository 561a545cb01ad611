// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The full-text index of a new export, built on threads of their own while
// the rows go into the database. Tokenizing the texts takes longer than
// everything else the export does, and SQLite writes one database from one
// thread at a time, so the index is built in parts, each in a database file
// of its own (OUT.index.tmp, OUT.index.tmp-1, ...) with the very table
// messages_fts of the export's schema, each on its thread, the batches of
// rows going to the parts in turn. Once complete, MoveInto copies their
// tables (those FTS5 keeps an index in: messages_fts_data, _idx and
// _config) into the export's empty messages_fts: the segments of every part
// side by side, renumbered after those of the parts before, under one
// structure record and one count of rows and words. Rows of two parts never
// share an id, so that is an index FTS5 reads as it reads one it merged
// itself.
//
// The rows are handed over in batches through a queue of a few batches a
// part: a caller that runs ahead of the index waits, so memory stays
// bounded.
//
// Its threads are the tool's only ones outside WorkAhead
// (util/work_ahead.h), and the ones a file system's ThreadSafe() does not
// decide: they call no FileSystem, only SQLite on the databases of their
// own (the caller makes, moves and removes those files through the
// FileSystem). They are no WorkAhead because the work goes the other way:
// WorkAhead does items known up front ahead of a caller that takes their
// results, while these are consumers fed by the caller with rows the walk
// has only just read, handing nothing back until the end.
//
// Add, Close and Finish are called from one thread.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_INDEX_BUILDER_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_INDEX_BUILDER_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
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

  // Makes the parts' databases at path and beside it (native; files left
  // there by an export that was stopped are replaced) and starts their
  // threads. shown names them in messages.
  Status Start(FileSystem* fs, const std::string& path,
               const std::string& shown, int parts = 2);
  bool started() const { return !parts_.empty(); }

  // The text of the row id; has_text false for a row without one, which
  // the index counts all the same. Rows come in the order of their ids.
  void Add(int64_t id, bool has_text, const std::string& text);

  // No more rows come: the threads finish the index while the caller goes
  // on with other work. Add must not be called after it.
  void Close();

  // Close()s, then waits for the index to be complete and on its
  // databases; the first failure of a thread, if any.
  Status Finish();

  // Copies the finished index into db's messages_fts, which must be empty
  // (as the schema makes it), in a transaction of its own (db has none
  // open), and removes the parts' databases. db must not have read or
  // written messages_fts since it was made, and is closed next: its FTS5
  // keeps what it read of the table. *moved false (and db untouched) when a
  // part's index is of a form this code does not know; it is then for the
  // caller to make the index otherwise.
  Status MoveInto(SqliteDb* db, bool* moved);

  // Stops the threads and removes the parts' databases.
  void Abandon();

 private:
  // Rows side by side: the texts in one string, so that a batch costs a
  // few allocations rather than one a row.
  struct Batch {
    std::vector<int64_t> ids;
    std::vector<size_t> ends;  // of each row's text in texts
    std::vector<bool> has_text;
    std::string texts;
    size_t size() const { return ids.size(); }
  };

  struct Part {
    std::string path;
    SqliteDb db;  // the thread's own while it runs
    std::thread thread;
    std::mutex mu;
    std::condition_variable changed;
    std::deque<Batch> queue;  // guarded by mu
    bool closed = false;      // guarded by mu; no more batches come
    bool stop = false;        // guarded by mu; Abandon: drop the rest
    Status status;            // guarded by mu; the thread's failure
  };

  static void Reserve(Batch* batch);
  static void Run(Part* part);
  static Status Build(Part* part);
  void Send();

  FileSystem* fs_ = nullptr;
  std::string shown_;
  std::vector<std::unique_ptr<Part>> parts_;
  size_t next_ = 0;  // the part the next batch goes to
  Batch filling_;    // the caller's; sent when full
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_SQLITE_INDEX_BUILDER_H_
