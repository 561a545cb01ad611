// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/sqlite_index_builder.h"

#include <utility>

#include "cli/console.h"
#include "export/export_schema.h"

namespace tovalmere {

namespace {

// Rows per batch, and batches waiting at most: a few MB of texts.
constexpr size_t kBatchRows = 2048;
constexpr size_t kQueuedBatches = 8;

}  // namespace

SqliteIndexBuilder::~SqliteIndexBuilder() { Abandon(); }

Status SqliteIndexBuilder::Start(FileSystem* fs, const std::string& path,
                                 const std::string& shown) {
  fs_ = fs;
  path_ = path;
  shown_ = shown;
  // One left by an export that was stopped is cleared on the way.
  Status s = db_.OpenNew(fs_, path_, shown_);
  if (!s.ok()) return s;
  // Nobody else ever opens it, and a crash leaves only a file that the
  // next export removes: no journal, no syncs.
  s = db_.Exec(
      std::string("PRAGMA page_size=16384; PRAGMA journal_mode=OFF; "
                  "PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; "
                  "PRAGMA cache_size=-65536; BEGIN;") +
      kExportFtsTable +
      // Segments are merged only when 64 pile up on a level (16 by
      // default): a quarter less time for the build, for a few more
      // segments that a query reads. Updates later merge as usual.
      "INSERT INTO messages_fts(messages_fts, rank) VALUES('automerge', 0);"
      "INSERT INTO messages_fts(messages_fts, rank) "
      "VALUES('crisismerge', 64);");
  if (!s.ok()) {
    db_.Close();
    fs_->Remove(path_);
    return s;
  }
  filling_.reserve(kBatchRows);
  thread_ = std::thread(&SqliteIndexBuilder::Run, this);
  return Status::OK();
}

void SqliteIndexBuilder::Add(int64_t id, bool has_text,
                             const std::string& text) {
  filling_.push_back(Row{id, has_text, has_text ? text : std::string()});
  if (filling_.size() == kBatchRows) Send();
}

void SqliteIndexBuilder::Send() {
  std::unique_lock<std::mutex> lock(mu_);
  changed_.wait(lock, [this] { return queue_.size() < kQueuedBatches; });
  queue_.push_back(std::move(filling_));
  filling_ = Batch();
  filling_.reserve(kBatchRows);
  changed_.notify_all();
}

void SqliteIndexBuilder::Run() {
  Status s = Build();
  std::lock_guard<std::mutex> lock(mu_);
  if (status_.ok()) status_ = s;
}

Status SqliteIndexBuilder::Build() {
  SqliteStatement insert;
  Status s = db_.Prepare(
      "INSERT INTO messages_fts(rowid, words) VALUES(?1, ?2)", &insert);
  for (;;) {
    Batch batch;
    {
      std::unique_lock<std::mutex> lock(mu_);
      changed_.wait(lock,
                    [this] { return stop_ || closed_ || !queue_.empty(); });
      if (stop_) return Status::OK();
      if (queue_.empty()) break;  // closed, all taken
      batch = std::move(queue_.front());
      queue_.pop_front();
      changed_.notify_all();
    }
    // After a failure the batches are still taken, so that Add never
    // waits for a thread that has given up.
    for (size_t i = 0; s.ok() && i < batch.size(); ++i) {
      const Row& row = batch[i];
      insert.BindInt(1, row.id);
      if (row.has_text) {
        insert.BindStaticText(2, row.text);
      } else {
        insert.BindNull(2);
      }
      s = insert.Step();
    }
  }
  insert.Finalize();
  // The rows still pending are written as one more segment under the
  // build's limits: set back first, the commit would merge every segment
  // of the lowest level into one. Then the limits later updates merge by.
  if (s.ok()) s = db_.Exec("COMMIT;");
  if (s.ok()) {
    s = db_.Exec(
        "BEGIN;"
        "INSERT INTO messages_fts(messages_fts, rank) VALUES('automerge', 4);"
        "INSERT INTO messages_fts(messages_fts, rank) "
        "VALUES('crisismerge', 16);"
        "COMMIT;");
  }
  KeepFirstError(&s, db_.Close());
  return s;
}

void SqliteIndexBuilder::Close() {
  if (!thread_.joinable()) return;
  if (!filling_.empty()) Send();
  std::lock_guard<std::mutex> lock(mu_);
  closed_ = true;
  changed_.notify_all();
}

Status SqliteIndexBuilder::Finish() {
  if (!thread_.joinable()) return Status::IOError(shown_, "not started");
  Close();
  thread_.join();
  std::lock_guard<std::mutex> lock(mu_);
  return status_;
}

Status SqliteIndexBuilder::MoveInto(SqliteDb* db) {
  SqliteStatement attach;
  Status s = db->Prepare("ATTACH ?1 AS fts_build", &attach);
  if (s.ok()) {
    attach.BindText(1, path_);  // UTF-8, as SQLite's names are
    s = attach.Step();
  }
  attach.Finalize();
  if (!s.ok()) return s;
  // The schema made messages_fts with an empty index: its structure
  // record, its averages and its version, which the built index has too.
  s = db->Exec(
      "BEGIN;"
      "DELETE FROM main.messages_fts_data;"
      "DELETE FROM main.messages_fts_idx;"
      "DELETE FROM main.messages_fts_config;"
      "INSERT INTO main.messages_fts_data(id, block) "
      "SELECT id, block FROM fts_build.messages_fts_data;"
      "INSERT INTO main.messages_fts_idx(segid, term, pgno) "
      "SELECT segid, term, pgno FROM fts_build.messages_fts_idx;"
      "INSERT INTO main.messages_fts_config(k, v) "
      "SELECT k, v FROM fts_build.messages_fts_config;"
      "COMMIT;");
  if (!s.ok()) (void)db->Exec("ROLLBACK");
  KeepFirstError(&s, db->Exec("DETACH fts_build"));
  fs_->Remove(path_);
  return s;
}

void SqliteIndexBuilder::Abandon() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
      changed_.notify_all();
    }
    thread_.join();
  }
  db_.Close();  // on a stop the thread leaves it open
  if (fs_ != nullptr) fs_->Remove(path_);
}

}  // namespace tovalmere
