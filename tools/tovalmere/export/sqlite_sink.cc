// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/sqlite_sink.h"

#if TOVALMERE_HAVE_SQLITE

#include <cstring>
#include <ctime>
#include <set>
#include <vector>

#include "cli/command_util.h"
#include "cli/console.h"
#include "export/export_schema.h"
#include "export/output_folder.h"
#include "export/private_files.h"
#include "export/sqlite_db.h"
#include "export/sqlite_index_builder.h"
#include "search/word_rule.h"
#include "text/ole_date.h"

namespace tovalmere {

namespace {

std::string LocalNow() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  return text;
}

// text holds the time's text until the statement is stepped.
void BindTime(SqliteStatement* q, int i, double time, std::string* text) {
  if (FormatOleDate(time, text)) {
    q->BindStaticText(i, *text);
  } else {
    q->BindNull(i);
  }
}

// The index in one pass over the rows, merging its segments only when they
// pile up; later updates merge as usual.
constexpr char kRebuild[] =
    "INSERT INTO messages_fts(messages_fts, rank) VALUES('automerge', 0);"
    "INSERT INTO messages_fts(messages_fts) VALUES('rebuild');"
    "INSERT INTO messages_fts(messages_fts, rank) VALUES('automerge', 4);";

// The sort that makes the index by contact holds as much as the cache in
// memory before it goes on in a temporary file: with the cache of the rows
// it would take the memory of a key of every row, up to the cache's size
// again.
constexpr char kSortInLittleMemory[] = "PRAGMA cache_size=-8192;";

// A contact without a name has NULL.
void BindName(SqliteStatement* q, int i, const std::string& name) {
  if (name.empty()) {
    q->BindNull(i);
  } else {
    q->BindText(i, name);
  }
}

// What tells the history file an export read from another: its size,
// last-write time and, where the system has them, volume and index.
std::string IdentityText(const FileIdentity& id) {
  return std::to_string(id.size) + " " + std::to_string(id.mtime_ns) + " " +
         std::to_string(id.volume) + " " + std::to_string(id.index);
}

const char* TypeName(WalkPiece::Kind kind) {
  switch (kind) {
    case WalkPiece::Kind::kEvent:
      return "event";
    case WalkPiece::Kind::kDamaged:
      return "damaged";
    case WalkPiece::Kind::kCutShort:
      return "cut_short";
  }
  return "event";
}

// A piece as a maker hands it over: its fields, then its text and its
// folded words.
struct PieceHead {
  int64_t offset, length;
  double time, order_time;
  int32_t sender, text_length, stored_bytes;
  uint32_t text_bytes, words_bytes;
  uint8_t kind, has_event, untimed, direction_known, incoming, event_class,
      msg_type;
};

void AppendPiece(const WalkPiece& p, const std::string& words,
                 std::string* out) {
  PieceHead h;
  std::memset(&h, 0, sizeof h);
  h.offset = p.offset;
  h.length = p.length;
  h.time = p.time;
  h.order_time = p.order_time;
  h.sender = p.sender;
  h.text_length = p.text_length;
  h.stored_bytes = p.stored_bytes;
  h.text_bytes = static_cast<uint32_t>(p.text.size());
  h.words_bytes = static_cast<uint32_t>(words.size());
  h.kind = static_cast<uint8_t>(p.kind);
  h.has_event = p.has_event;
  h.untimed = p.untimed;
  h.direction_known = p.direction_known;
  h.incoming = p.incoming;
  h.event_class = p.event_class;
  h.msg_type = p.msg_type;
  out->append(reinterpret_cast<const char*>(&h), sizeof h);
  out->append(p.text);
  out->append(words);
}

// The next piece of made at *at into p and words; false at the end.
bool TakePiece(const std::string& made, size_t* at, WalkPiece* p,
               std::string* words) {
  PieceHead h;
  if (made.size() - *at < sizeof h) return false;
  std::memcpy(&h, made.data() + *at, sizeof h);
  *at += sizeof h;
  p->offset = h.offset;
  p->length = h.length;
  p->time = h.time;
  p->order_time = h.order_time;
  p->sender = h.sender;
  p->text_length = h.text_length;
  p->stored_bytes = h.stored_bytes;
  p->kind = static_cast<WalkPiece::Kind>(h.kind);
  p->has_event = h.has_event != 0;
  p->untimed = h.untimed != 0;
  p->direction_known = h.direction_known != 0;
  p->incoming = h.incoming != 0;
  p->event_class = h.event_class;
  p->msg_type = h.msg_type;
  p->text.assign(made, *at, h.text_bytes);
  *at += h.text_bytes;
  words->assign(made, *at, h.words_bytes);
  *at += h.words_bytes;
  return true;
}

// A new database's rows of one contact made apart: the texts' words folded
// on the maker's thread, the rows inserted by the sink.
class SqliteMaker final : public ContactMaker {
 public:
  Status Begin(const ExportContact& contact) override {
    contact_ = contact;
    return Status::OK();
  }
  void Piece(const WalkPiece& piece) override {
    AppendPiece(piece, piece.has_event ? FoldedWords(piece.text) : "",
                &pieces_);
  }
  void End(const ContactTally&, std::string* made) override {
    if (made->empty()) {
      made->swap(pieces_);
    } else {
      made->append(pieces_);
    }
    pieces_ = std::string();
  }
  const ExportContact& contact() const { return contact_; }

 private:
  ExportContact contact_;
  std::string pieces_;
};

class SqliteSink final : public ExportSink {
 public:
  SqliteSink(const ExportTarget& target, bool fresh, int schema_version,
             std::unique_ptr<FolderLock> lock)
      : lock_(std::move(lock)),
        target_(target),
        fresh_(fresh),
        schema_version_(schema_version),
        native_(NativePath(target.out)),
        path_(fresh ? native_ + ".tmp" : native_) {}

  ~SqliteSink() override {
    if (db_.is_open()) Finish(Status::IOError(target_.out, "export abandoned"));
  }

  Status Open() {
    // A fresh one left by an export that was stopped is cleared on the way.
    Status s = fresh_ ? db_.OpenNew(target_.fs, path_, target_.out)
                      : db_.Open(path_, false, target_.out);
    if (!s.ok()) return s;
    if (fresh_) {
      s = index_builder_.Start(target_.fs, native_ + ".index.tmp",
                               target_.out + ".index.tmp");
      if (!s.ok()) return s;
    }
    // A new database is nobody's until it takes its name: no journal and
    // no syncs, only the one flush before the rename, and one transaction
    // for all of it. Larger pages make the rows and the index quicker to
    // write. An old one keeps SQLite's journal and syncs, so that every
    // commit is durable and every failure rolls back. Temporary data stays
    // in files, as SQLite keeps it by default: the sort that makes the index
    // by contact would otherwise hold a key of every row in memory.
    s = db_.Exec(fresh_
                     ? "PRAGMA page_size=16384; PRAGMA journal_mode=OFF; "
                       "PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; "
                       "PRAGMA cache_size=-65536;"
                     : "PRAGMA synchronous=FULL; PRAGMA cache_size=-65536; "
                       "PRAGMA secure_delete=OFF;");
    if (!s.ok()) return s;
    if (!fresh_ && schema_version_ == 2) {
      s = db_.Exec(std::string("BEGIN;") + kExportUpgradeFrom2 + "COMMIT;");
      if (!s.ok()) {
        (void)db_.Exec("ROLLBACK");
        return s;
      }
    }
    if (fresh_) {
      s = db_.Exec(std::string("BEGIN;") + kExportSchema);
      if (!s.ok()) return s;
      s = SetMeta("format", kExportFormatName);
      if (s.ok()) s = SetMeta("schema", std::to_string(kExportSchemaVersion));
      if (s.ok()) s = SetMeta("created", LocalNow());
      if (s.ok())
        s = SetMeta("created_by", "tovalmere " + target_.tool_version);
      if (!s.ok()) return s;
    }
    s = db_.Prepare(
        "INSERT INTO messages(contact, type, time, time_value, fitted_time, "
        "direction, sender, "
        "class, msg_type, text_length, text, file, offset, length, words) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
        "?15)",
        &insert_);
    if (s.ok())
      s = db_.Prepare("INSERT INTO messages_fts(rowid, words) VALUES(?1, ?2)",
                      &index_);
    return s;
  }

  Status BeginContact(const ExportContact& contact) override {
    contact_ = contact;
    first_row_ = -1;
    last_row_ = -1;
    if (fresh_) return Status::OK();
    Status s = db_.Exec("BEGIN");
    if (!s.ok()) return s;
    // The rows of the export before, out of the index first: an index of
    // external content forgets a row only when told its text.
    SqliteStatement old;
    s = db_.Prepare("SELECT first_row, last_row FROM contacts WHERE file = ?1",
                    &old);
    if (!s.ok()) return s;
    old.BindText(1, contact.file);
    bool row = false;
    s = old.Step(&row);
    if (!s.ok() || !row || old.ColumnIsNull(0)) return s;
    const int64_t first = old.ColumnInt(0), last = old.ColumnInt(1);
    old.Reset();
    return DeleteRows(first, last);
  }

  Status Holds(const ExportContact& contact, bool* unchanged,
              KeptContact* kept) override {
    *unchanged = false;
    if (fresh_ || !contact.has_identity) return Status::OK();
    SqliteStatement q;
    Status s = db_.Prepare(
        "SELECT history_identity, read_with, codepage, messages, "
        "damaged_stretches, cut_short, name FROM contacts WHERE file = ?1",
        &q);
    if (!s.ok()) return s;
    q.BindText(1, contact.file);
    bool row = false;
    s = q.Step(&row);
    if (!s.ok() || !row) return s;
    if (q.ColumnIsNull(0) || q.ColumnIsNull(1) ||
        q.ColumnText(0) != IdentityText(contact.identity) ||
        q.ColumnText(1) != target_.read_with ||
        q.ColumnInt(2) != contact.codepage) {
      return Status::OK();
    }
    kept->messages = q.ColumnInt(3);
    kept->damaged = q.ColumnInt(4) > 0 || q.ColumnInt(5) != 0;
    const bool renamed = q.ColumnText(6) != contact.name;
    q.Reset();
    *unchanged = true;
    if (!renamed) return Status::OK();
    SqliteStatement name;
    s = db_.Prepare("UPDATE contacts SET name = ?2 WHERE file = ?1", &name);
    if (!s.ok()) return s;
    name.BindText(1, contact.file);
    BindName(&name, 2, contact.name);
    return name.Step();
  }

  Status Gone(const std::vector<std::string>& present, bool prune,
              std::vector<std::string>* gone) override {
    if (fresh_) return Status::OK();
    const std::set<std::string> there(present.begin(), present.end());
    struct Old {
      std::string file;
      std::string shown;
      bool has_rows;
      int64_t first, last;
    };
    std::vector<Old> old;
    {
      SqliteStatement q;
      Status s = db_.Prepare(
          "SELECT file, contact, name, first_row, last_row FROM contacts "
          "ORDER BY contact, file",
          &q);
      if (!s.ok()) return s;
      for (;;) {
        bool row = false;
        s = q.Step(&row);
        if (!s.ok()) return s;
        if (!row) break;
        const std::string file = q.ColumnText(0);
        if (there.count(file) != 0) continue;
        std::string shown =
            std::to_string(static_cast<uint32_t>(q.ColumnInt(1)));
        if (!q.ColumnIsNull(2) && !q.ColumnText(2).empty())
          shown += " (" + q.ColumnText(2) + ")";
        old.push_back(Old{file, shown, !q.ColumnIsNull(3), q.ColumnInt(3),
                          q.ColumnInt(4)});
      }
    }
    for (const Old& o : old) {
      gone->push_back(o.shown);
      if (!prune) continue;
      // One transaction a contact, as its rows went in.
      Status s = db_.Exec("BEGIN");
      if (s.ok() && o.has_rows) s = DeleteRows(o.first, o.last);
      if (s.ok()) {
        SqliteStatement del;
        s = db_.Prepare("DELETE FROM contacts WHERE file = ?1", &del);
        if (s.ok()) {
          del.BindText(1, o.file);
          s = del.Step();
        }
      }
      if (s.ok()) s = db_.Exec("COMMIT");
      if (!s.ok()) {
        (void)db_.Exec("ROLLBACK");
        return s;
      }
    }
    return Status::OK();
  }

  // A new database's contacts are made ahead on other threads; an earlier
  // one's are read here, those unchanged passed over.
  std::unique_ptr<ContactMaker> NewMaker() const override {
    if (!fresh_) return nullptr;
    return std::unique_ptr<ContactMaker>(new SqliteMaker);
  }
  // The rows go into the database on this thread, which two makers keep
  // busy; more would only hold more contacts in memory.
  unsigned MakerThreads() const override { return 2; }

  Status Made(std::unique_ptr<ContactMaker> maker, std::string made) override {
    Status s = BeginContact(static_cast<SqliteMaker*>(maker.get())->contact());
    WalkPiece p;
    size_t at = 0;
    while (s.ok() && TakePiece(made, &at, &p, &words_)) s = Insert(p);
    return s;
  }

  Status Message(const WalkPiece& p) override {
    if (p.has_event) words_ = FoldedWords(p.text);
    return Insert(p);
  }

  // The row of p, with words_ its text's words.
  Status Insert(const WalkPiece& p) {
    SqliteStatement& q = insert_;
    // p and contact_ stay as they are until the row is in.
    q.BindInt(1, contact_.contact);
    q.BindStaticText(2, TypeName(p.kind));
    if (p.has_event) {
      BindTime(&q, 3, p.time, &time_text_);
      q.BindDouble(4, p.time);
      if (p.untimed && p.kind == WalkPiece::Kind::kEvent) {
        BindTime(&q, 5, p.order_time, &fitted_text_);
      } else {
        q.BindNull(5);
      }
      if (p.direction_known) {
        q.BindStaticText(6, p.incoming ? "in" : "out");
      } else {
        q.BindNull(6);
      }
      q.BindInt(7, p.sender);
      q.BindInt(8, p.event_class);
      q.BindInt(9, p.msg_type);
      q.BindInt(10, p.text_length);
      q.BindStaticText(11, p.text);
    } else {
      for (int i = 3; i <= 11; ++i) q.BindNull(i);
    }
    q.BindStaticText(12, contact_.file);
    q.BindInt(13, p.offset);
    q.BindInt(14, p.length);
    if (p.has_event) {
      q.BindStaticText(15, words_);
    } else {
      q.BindNull(15);
    }
    Status s = q.Step();
    if (!s.ok()) return s;
    const int64_t id = db_.LastInsertRowid();
    if (first_row_ < 0) first_row_ = id;
    last_row_ = id;
    // Every row goes into the index, those without a text too: the index
    // keeps a count per row and must agree with the table row for row.
    if (fresh_) {
      if (index_builder_.started()) index_builder_.Add(id, p.has_event, words_);
      return Status::OK();
    }
    index_.BindInt(1, id);
    if (p.has_event) {
      index_.BindText(2, words_);
    } else {
      index_.BindNull(2);
    }
    return index_.Step();
  }

  Status EndContact(const Status& read, const ContactTally& tally) override {
    if (!read.ok()) {
      if (!fresh_) return db_.Exec("ROLLBACK");
      // Without a journal there is no rolling back; nothing but the rows
      // is written before EndContact. The index being built has their
      // texts too and cannot be told to forget them: it is given up, and
      // made at the end from the rows that are left.
      if (first_row_ < 0) return Status::OK();
      index_builder_.Abandon();
      return db_.Exec("DELETE FROM messages WHERE id BETWEEN " +
                      std::to_string(first_row_) + " AND " +
                      std::to_string(last_row_));
    }
    SqliteStatement q;
    Status s = db_.Prepare(
        "INSERT INTO contacts(file, contact, owner, messages, incoming, "
        "outgoing, "
        "damaged_bytes, damaged_stretches, cut_short, first_time, last_time, "
        "codepage, "
        "source, bytes, first_row, last_row, exported, name, "
        "history_identity, read_with) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
        "?15, ?16, ?17, ?18, ?19, ?20) "
        "ON CONFLICT(file) DO UPDATE SET contact = ?2, owner = ?3, messages = "
        "?4, "
        "incoming = ?5, outgoing = ?6, damaged_bytes = ?7, damaged_stretches = "
        "?8, "
        "cut_short = ?9, first_time = ?10, last_time = ?11, codepage = ?12, "
        "source = ?13, "
        "bytes = ?14, first_row = ?15, last_row = ?16, exported = ?17, "
        "name = ?18, history_identity = ?19, read_with = ?20",
        &q);
    if (!s.ok()) return s;
    q.BindText(1, contact_.file);
    q.BindInt(2, contact_.contact);
    if (tally.owner_known) {
      q.BindInt(3, tally.owner);
    } else {
      q.BindNull(3);
    }
    q.BindInt(4, tally.messages());
    q.BindInt(5, tally.all.in);
    q.BindInt(6, tally.all.out);
    q.BindInt(7, tally.damaged_bytes);
    q.BindInt(8, tally.damaged_stretches);
    q.BindInt(9, tally.cut_short ? 1 : 0);
    if (tally.messages() > 0) {
      BindTime(&q, 10, tally.first_in_file, &time_text_);
      BindTime(&q, 11, tally.last_in_file, &fitted_text_);
    } else {
      q.BindNull(10);
      q.BindNull(11);
    }
    q.BindInt(12, contact_.codepage);
    q.BindText(13, contact_.path);
    q.BindInt(14, contact_.bytes);
    if (first_row_ >= 0) {
      q.BindInt(15, first_row_);
      q.BindInt(16, last_row_);
    } else {
      q.BindNull(15);
      q.BindNull(16);
    }
    q.BindText(17, LocalNow());
    BindName(&q, 18, contact_.name);
    if (contact_.has_identity) {
      q.BindText(19, IdentityText(contact_.identity));
    } else {
      q.BindNull(19);
    }
    q.BindText(20, target_.read_with);
    s = q.Step();
    if (s.ok() && !fresh_) s = db_.Exec("COMMIT");
    return s;
  }

  Status Finish(const Status& outcome) override {
    Status s = outcome;
    if (s.ok()) {
      s = SetMeta("source", target_.source);
      if (s.ok()) s = SetMeta("updated", LocalNow());
      if (s.ok() && index_builder_.started()) {
        // The index by contact goes in while the full-text index is
        // still being finished.
        index_builder_.Close();
        s = db_.Exec(std::string(kSortInLittleMemory) + kExportIndexes +
                     "COMMIT;");
        KeepFirstError(&s, index_builder_.Finish());
        bool moved = false;
        if (s.ok()) s = index_builder_.MoveInto(&db_, &moved);
        if (s.ok() && !moved) s = db_.Exec(std::string("BEGIN;") + kRebuild + "COMMIT;");
      } else if (s.ok() && fresh_) {
        s = db_.Exec(std::string(kRebuild) + kSortInLittleMemory +
                     kExportIndexes + "COMMIT;");
      }
    }
    index_builder_.Abandon();  // unless moved in, or given up already
    insert_.Finalize();
    index_.Finalize();
    KeepFirstError(&s, db_.Close());
    if (!fresh_) {
      // Brought up to date in place: it keeps its bits, less those a
      // history of this export denies.
      if (s.ok() && DeniedBits() != 0) {
        std::unique_ptr<RawFile> file;
        s = target_.fs->OpenExisting(native_, Access::kRead, Share::kReadWrite,
                                     &file);
        if (s.ok()) s = file->SetModeLike(native_, DeniedBits());
        if (file) file->Close();
      }
      return s;
    }
    if (s.ok()) s = SyncFile(path_);
    if (s.ok()) s = target_.fs->Replace(path_, native_);
    if (!s.ok()) target_.fs->Remove(path_);
    return s;
  }

 private:
  // The rows first..last, out of the full-text index first: an index of
  // external content forgets a row only when told its text.
  Status DeleteRows(int64_t first, int64_t last) {
    const std::string range = " FROM messages WHERE id BETWEEN " +
                              std::to_string(first) + " AND " +
                              std::to_string(last);
    Status s = db_.Exec(
        "INSERT INTO messages_fts(messages_fts, rowid, words) SELECT 'delete', "
        "id, words" +
        range);
    if (s.ok()) s = db_.Exec("DELETE" + range);
    return s;
  }

  Status SetMeta(const std::string& key, const std::string& value) {
    SqliteStatement q;
    Status s = db_.Prepare(
        "INSERT OR REPLACE INTO tovalmere_meta(key, value) VALUES(?1, ?2)", &q);
    if (!s.ok()) return s;
    q.BindText(1, key);
    q.BindText(2, value);
    return q.Step();
  }

  Status SyncFile(const std::string& path) {
    std::unique_ptr<RawFile> file;
    Status s =
        target_.fs->OpenExisting(path, Access::kReadWrite, Share::kNone, &file);
    if (s.ok()) s = file->Sync();
    if (file) KeepFirstError(&s, file->Close());
    return s;
  }

  // The export's lock on OUT (output_folder.h), let go after all else.
  std::unique_ptr<FolderLock> lock_;
  ExportTarget target_;
  bool fresh_;
  int schema_version_;  // of the earlier export; brought up to ours
  std::string native_;
  std::string path_;
  SqliteDb db_;
  SqliteStatement insert_, index_;
  SqliteIndexBuilder index_builder_;     // a new database's full-text index
  std::string time_text_, fitted_text_;  // bound to insert_ until stepped
  std::string words_;                    // the same
  ExportContact contact_;
  int64_t first_row_ = -1, last_row_ = -1;
};

}  // namespace

bool SqliteExportAvailable() { return true; }

Status OpenSqliteSink(const ExportTarget& target,
                      std::unique_ptr<ExportSink>* sink) {
  // Asked first: Windows finds no folder by a name that ends with its
  // separator, which would make the database a file named ".tmp" in it.
  if (!target.out.empty() && FolderExists(target.fs, target.out)) {
    return Status::Invalid(
        target.out, "is a folder; name the database file to export into");
  }
  // Before anything is looked at: another export into OUT builds its
  // index beside it, which this one would clear away as a leftover.
  std::unique_ptr<FolderLock> lock;
  Status locked = LockExport(target.fs, target.out, &lock);
  if (!locked.ok()) return locked;
  const std::string native = NativePath(target.out);
  bool fresh = !target.fs->Exists(native);
  if (!fresh) {
    std::unique_ptr<RawFile> file;
    uint64_t size = 0;
    Status s = target.fs->OpenExisting(native, Access::kRead, Share::kReadWrite,
                                       &file);
    if (!s.ok()) {
      return Status::IOError(target.out, "cannot be opened: " + s.ToString());
    }
    s = file->Size(&size);
    file->Close();
    if (!s.ok()) return s;
    fresh = size == 0;
  }
  int schema_version = kExportSchemaVersion;
  if (!fresh) {
    SqliteDb db;
    Status s = db.Open(native, true, target.out);
    if (s.ok()) s = CheckExportDatabase(&db, target.out, &schema_version);
    if (!s.ok()) {
      return Status::Invalid(s.ToString(),
                             "left as it is; export into a new file or an "
                             "earlier export's database");
    }
  }
  std::unique_ptr<SqliteSink> opened(
      new SqliteSink(target, fresh, schema_version, std::move(lock)));
  Status s = opened->Open();
  if (!s.ok()) {
    opened->Finish(s);
    return s;
  }
  *sink = std::move(opened);
  return Status::OK();
}

}  // namespace tovalmere

#else  // !TOVALMERE_HAVE_SQLITE

namespace tovalmere {

bool SqliteExportAvailable() { return false; }

Status OpenSqliteSink(const ExportTarget& target,
                      std::unique_ptr<ExportSink>*) {
  return Status::Invalid(target.out,
                         "export to SQLite is not available in this build "
                         "(it has no SQLite library); use json or csv");
}

}  // namespace tovalmere

#endif  // TOVALMERE_HAVE_SQLITE
