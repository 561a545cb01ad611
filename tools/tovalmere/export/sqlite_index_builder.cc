// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/sqlite_index_builder.h"

#include <algorithm>
#include <utility>

#include "cli/console.h"
#include "export/export_schema.h"

namespace tovalmere {

namespace {

// Rows per batch, and batches waiting at most a part: a few MB of texts.
constexpr size_t kBatchRows = 2048;
constexpr size_t kQueuedBatches = 6;

// FTS5's records (fts5_index.c): the varints are SQLite's, a segment's
// pages are the rows of messages_fts_data from its segment id shifted by
// 37 bits, and the structure record (row 10) is a cookie of 4 bytes, the
// count of levels, of segments and of writes, then for each level its
// merge under way, its count of segments and each one's id, first and
// last page. Row 1 holds the rows counted and the words of each column.
constexpr int64_t kAveragesRow = 1;
constexpr int64_t kStructureRow = 10;
constexpr int kSegmentShift = 37;
constexpr uint64_t kMaxSegmentId = 2000;  // FTS5 allots at most so many

bool GetVarint(const std::string& b, size_t* i, uint64_t* v) {
  *v = 0;
  for (int n = 0; n < 9; ++n) {
    if (*i >= b.size()) return false;
    const uint8_t c = static_cast<uint8_t>(b[(*i)++]);
    if (n == 8) {
      *v = (*v << 8) | c;
      return true;
    }
    *v = (*v << 7) | (c & 0x7f);
    if ((c & 0x80) == 0) return true;
  }
  return false;
}

void PutVarint(uint64_t v, std::string* b) {
  if ((v >> 56) != 0) {
    char out[9];
    out[8] = static_cast<char>(v & 0xff);
    v >>= 8;
    for (int i = 7; i >= 0; --i) {
      out[i] = static_cast<char>((v & 0x7f) | 0x80);
      v >>= 7;
    }
    b->append(out, 9);
    return;
  }
  char out[9];
  int n = 0;
  do {
    out[n++] = static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  } while (v != 0);
  out[0] = static_cast<char>(out[0] & 0x7f);
  for (int i = n - 1; i >= 0; --i) b->push_back(out[i]);
}

struct Segment {
  uint64_t id, first, last;
};

struct Structure {
  std::string cookie;
  uint64_t writes = 0;
  std::vector<std::vector<Segment>> levels;
  uint64_t max_id = 0;
};

// False for a record of another form (a later FTS5's, or a merge under
// way).
bool DecodeStructure(const std::string& b, Structure* s) {
  if (b.size() < 4) return false;
  s->cookie = b.substr(0, 4);
  size_t i = 4;
  if (i < b.size() && static_cast<uint8_t>(b[i]) == 0xff) return false;
  uint64_t levels = 0, segments = 0, total = 0;
  if (!GetVarint(b, &i, &levels) || !GetVarint(b, &i, &segments) ||
      !GetVarint(b, &i, &s->writes) || levels > 64) {
    return false;
  }
  s->levels.resize(levels);
  for (std::vector<Segment>& level : s->levels) {
    uint64_t merge = 0, n = 0;
    if (!GetVarint(b, &i, &merge) || !GetVarint(b, &i, &n) || merge != 0 ||
        n > kMaxSegmentId) {
      return false;
    }
    for (uint64_t k = 0; k < n; ++k) {
      Segment seg;
      if (!GetVarint(b, &i, &seg.id) || !GetVarint(b, &i, &seg.first) ||
          !GetVarint(b, &i, &seg.last) || seg.id == 0) {
        return false;
      }
      s->max_id = std::max(s->max_id, seg.id);
      level.push_back(seg);
    }
    total += n;
  }
  return i == b.size() && total == segments;
}

std::string EncodeStructure(const Structure& s) {
  std::string b = s.cookie;
  uint64_t segments = 0;
  for (const std::vector<Segment>& level : s.levels) segments += level.size();
  PutVarint(s.levels.size(), &b);
  PutVarint(segments, &b);
  PutVarint(s.writes, &b);
  for (const std::vector<Segment>& level : s.levels) {
    PutVarint(0, &b);
    PutVarint(level.size(), &b);
    for (const Segment& seg : level) {
      PutVarint(seg.id, &b);
      PutVarint(seg.first, &b);
      PutVarint(seg.last, &b);
    }
  }
  return b;
}

// Adds the counts of an averages record to *sums.
bool AddAverages(const std::string& b, std::vector<uint64_t>* sums) {
  size_t i = 0;
  for (size_t k = 0; i < b.size(); ++k) {
    uint64_t v = 0;
    if (!GetVarint(b, &i, &v)) return false;
    if (k == sums->size()) sums->push_back(0);
    (*sums)[k] += v;
  }
  return true;
}

Status ReadBlock(SqliteDb* db, const std::string& schema, int64_t row,
                 bool* found, std::string* block) {
  SqliteStatement q;
  Status s = db->Prepare(
      "SELECT block FROM " + schema + ".messages_fts_data WHERE id = ?1", &q);
  if (!s.ok()) return s;
  q.BindInt(1, row);
  s = q.Step(found);
  if (s.ok() && *found) {
    *block = q.ColumnBlob(0);
    q.Reset();
  }
  return s;
}

}  // namespace

SqliteIndexBuilder::~SqliteIndexBuilder() { Abandon(); }

Status SqliteIndexBuilder::Start(FileSystem* fs, const std::string& path,
                                 const std::string& shown, int parts) {
  fs_ = fs;
  shown_ = shown;
  for (int j = 0; j < parts; ++j) {
    std::unique_ptr<Part> part(new Part);
    part->path = j == 0 ? path : path + "-" + std::to_string(j);
    // One left by an export that was stopped is cleared on the way.
    Status s = part->db.OpenNew(fs_, part->path, shown_);
    // Nobody else ever opens it, and a crash leaves only a file that the
    // next export removes: no journal, no syncs. Its pages are written
    // once and seldom read again: a small cache.
    if (s.ok()) {
      s = part->db.Exec(
          std::string("PRAGMA page_size=16384; PRAGMA journal_mode=OFF; "
                      "PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; "
                      "PRAGMA cache_size=-16384; BEGIN;") +
          kExportFtsTable +
          // Segments are merged only when 64 pile up on a level (16 by
          // default): a quarter less time for the build, for a few more
          // segments that a query reads.
          "INSERT INTO messages_fts(messages_fts, rank) "
          "VALUES('automerge', 0);"
          "INSERT INTO messages_fts(messages_fts, rank) "
          "VALUES('crisismerge', 64);");
    }
    if (!s.ok()) {
      part->db.Close();
      fs_->Remove(part->path);
      Abandon();
      return s;
    }
    parts_.push_back(std::move(part));
  }
  Reserve(&filling_);
  for (std::unique_ptr<Part>& part : parts_)
    part->thread = std::thread(&SqliteIndexBuilder::Run, part.get());
  return Status::OK();
}

void SqliteIndexBuilder::Reserve(Batch* batch) {
  batch->ids.reserve(kBatchRows);
  batch->ends.reserve(kBatchRows);
  batch->has_text.reserve(kBatchRows);
  batch->texts.reserve(kBatchRows * 64);
}

void SqliteIndexBuilder::Add(int64_t id, bool has_text,
                             const std::string& text) {
  filling_.ids.push_back(id);
  filling_.has_text.push_back(has_text);
  if (has_text) filling_.texts += text;
  filling_.ends.push_back(filling_.texts.size());
  if (filling_.size() == kBatchRows) Send();
}

void SqliteIndexBuilder::Send() {
  Part* part = parts_[next_].get();
  next_ = (next_ + 1) % parts_.size();
  {
    std::unique_lock<std::mutex> lock(part->mu);
    part->changed.wait(lock,
                       [part] { return part->queue.size() < kQueuedBatches; });
    part->queue.push_back(std::move(filling_));
    part->changed.notify_all();
  }
  filling_ = Batch();
  Reserve(&filling_);
}

void SqliteIndexBuilder::Run(Part* part) {
  Status s = Build(part);
  std::lock_guard<std::mutex> lock(part->mu);
  if (part->status.ok()) part->status = s;
}

Status SqliteIndexBuilder::Build(Part* part) {
  SqliteStatement insert;
  Status s = part->db.Prepare(
      "INSERT INTO messages_fts(rowid, words) VALUES(?1, ?2)", &insert);
  for (;;) {
    Batch batch;
    {
      std::unique_lock<std::mutex> lock(part->mu);
      part->changed.wait(lock, [part] {
        return part->stop || part->closed || !part->queue.empty();
      });
      if (part->stop) return Status::OK();
      if (part->queue.empty()) break;  // closed, all taken
      batch = std::move(part->queue.front());
      part->queue.pop_front();
      part->changed.notify_all();
    }
    // After a failure the batches are still taken, so that Add never
    // waits for a thread that has given up.
    size_t begin = 0;
    for (size_t i = 0; s.ok() && i < batch.size(); ++i) {
      insert.BindInt(1, batch.ids[i]);
      if (batch.has_text[i]) {
        insert.BindStaticText(2, batch.texts.data() + begin,
                              batch.ends[i] - begin);
      } else {
        insert.BindNull(2);
      }
      begin = batch.ends[i];
      s = insert.Step();
    }
  }
  insert.Finalize();
  // The rows still pending are written as one more segment under the
  // build's limits: with crisismerge set back first, the commit would merge
  // every segment of the lowest level into one. Later updates merge a
  // little as they go (automerge 4); crisismerge stays 64, so that the
  // first of them does not merge those segments all at once either.
  if (s.ok()) s = part->db.Exec("COMMIT;");
  if (s.ok()) {
    s = part->db.Exec(
        "INSERT INTO messages_fts(messages_fts, rank) VALUES('automerge', 4);");
  }
  KeepFirstError(&s, part->db.Close());
  return s;
}

void SqliteIndexBuilder::Close() {
  if (parts_.empty()) return;
  if (filling_.size() > 0) Send();
  for (std::unique_ptr<Part>& part : parts_) {
    std::lock_guard<std::mutex> lock(part->mu);
    part->closed = true;
    part->changed.notify_all();
  }
}

Status SqliteIndexBuilder::Finish() {
  if (parts_.empty()) return Status::IOError(shown_, "not started");
  Close();
  Status s;
  for (std::unique_ptr<Part>& part : parts_) {
    if (part->thread.joinable()) part->thread.join();
    std::lock_guard<std::mutex> lock(part->mu);
    KeepFirstError(&s, part->status);
  }
  return s;
}

Status SqliteIndexBuilder::MoveInto(SqliteDb* db, bool* moved) {
  *moved = false;
  Status s;
  std::vector<std::string> schemas;
  for (size_t j = 0; j < parts_.size() && s.ok(); ++j) {
    SqliteStatement attach;
    schemas.push_back("fts_build" + std::to_string(j));
    s = db->Prepare("ATTACH ?1 AS " + schemas.back(), &attach);
    if (s.ok()) {
      attach.BindText(1, parts_[j]->path);  // UTF-8, as SQLite's names are
      s = attach.Step();
    }
    if (!s.ok()) schemas.pop_back();
  }
  // The parts' structures side by side, each one's segments numbered after
  // those of the parts before.
  Structure all;
  std::vector<uint64_t> averages;
  std::vector<uint64_t> offsets;
  bool known = true;
  for (size_t j = 0; j < schemas.size() && s.ok() && known; ++j) {
    bool found = false;
    std::string block;
    s = ReadBlock(db, schemas[j], kStructureRow, &found, &block);
    Structure part;
    known = s.ok() && found && DecodeStructure(block, &part);
    if (!known) break;
    const uint64_t offset = all.max_id;
    offsets.push_back(offset);
    if (j == 0) all.cookie = part.cookie;
    all.writes += part.writes;
    if (all.levels.size() < part.levels.size())
      all.levels.resize(part.levels.size());
    for (size_t l = 0; l < part.levels.size(); ++l) {
      for (Segment seg : part.levels[l]) {
        seg.id += offset;
        all.levels[l].push_back(seg);
      }
    }
    all.max_id = offset + part.max_id;
    s = ReadBlock(db, schemas[j], kAveragesRow, &found, &block);
    known = s.ok() && found && AddAverages(block, &averages) &&
            all.max_id <= kMaxSegmentId;
  }
  if (s.ok() && known) {
    std::string sums;
    for (uint64_t v : averages) PutVarint(v, &sums);
    // The schema made messages_fts with an empty index: its structure
    // record, its averages and its version, which the built index has too.
    std::string sql =
        "BEGIN;"
        "DELETE FROM main.messages_fts_data;"
        "DELETE FROM main.messages_fts_idx;"
        "DELETE FROM main.messages_fts_config;"
        "INSERT INTO main.messages_fts_config(k, v) "
        "SELECT k, v FROM " +
        schemas[0] + ".messages_fts_config;";
    for (size_t j = 0; j < schemas.size(); ++j) {
      const std::string off = std::to_string(offsets[j]);
      sql += "INSERT INTO main.messages_fts_data(id, block) SELECT id + (" +
             off + " << " + std::to_string(kSegmentShift) +
             "), block FROM " + schemas[j] +
             ".messages_fts_data WHERE id >= (1 << " +
             std::to_string(kSegmentShift) +
             ");"
             "INSERT INTO main.messages_fts_idx(segid, term, pgno) "
             "SELECT segid + " +
             off + ", term, pgno FROM " + schemas[j] + ".messages_fts_idx;";
    }
    s = db->Exec(sql);
    SqliteStatement put;
    if (s.ok()) {
      s = db->Prepare(
          "INSERT INTO main.messages_fts_data(id, block) VALUES(?1, ?2)",
          &put);
    }
    if (s.ok()) {
      put.BindInt(1, kAveragesRow);
      put.BindBlob(2, sums);
      s = put.Step();
    }
    if (s.ok()) {
      put.Reset();
      put.BindInt(1, kStructureRow);
      put.BindBlob(2, EncodeStructure(all));
      s = put.Step();
    }
    put.Finalize();
    if (s.ok()) s = db->Exec("COMMIT;");
    if (!s.ok()) (void)db->Exec("ROLLBACK");
    *moved = s.ok();
  }
  for (const std::string& schema : schemas)
    KeepFirstError(&s, db->Exec("DETACH " + schema));
  for (std::unique_ptr<Part>& part : parts_) fs_->Remove(part->path);
  parts_.clear();
  return s;
}

void SqliteIndexBuilder::Abandon() {
  for (std::unique_ptr<Part>& part : parts_) {
    if (part->thread.joinable()) {
      {
        std::lock_guard<std::mutex> lock(part->mu);
        part->stop = true;
        part->changed.notify_all();
      }
      part->thread.join();
    }
    part->db.Close();  // on a stop the thread leaves it open
    if (fs_ != nullptr) fs_->Remove(part->path);
  }
  parts_.clear();
  filling_ = Batch();
}

}  // namespace tovalmere
