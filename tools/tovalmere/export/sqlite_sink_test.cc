// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A new database is built without a journal, so a history that fails
// part-way cannot be rolled back: its rows must be taken out again, and the
// index must agree with what is left. Its full-text index is built in a
// database of its own while the rows go in, and copied in at the end.

#include "export/sqlite_sink.h"

#include <sstream>
#include <string>
#include <vector>

#include "commands/export_command.h"
#include "export/sqlite_db.h"
#include "gtest/gtest.h"
#include "history/scramble.h"
#include "testing/fault_file_system.h"
#include "testing/test_util.h"

#if TOVALMERE_HAVE_SQLITE

namespace tovalmere {
namespace {

using test::Record;

Record Message(int32_t sender, double time, std::string text) {
  if (!text.empty()) ScrambleText(&text[0], text.size(), sender);
  Record r;
  r.sender = sender;
  r.time = time;
  r.text = text;
  return r;
}

int64_t Count(SqliteDb* db, const std::string& sql) {
  SqliteStatement q;
  EXPECT_TRUE(db->Prepare(sql, &q).ok()) << sql;
  bool row = false;
  EXPECT_TRUE(q.Step(&row).ok()) << sql;
  const int64_t n = row ? q.ColumnInt(0) : -1;
  q.Reset();
  return n;
}

// FTS5's own check of the index against the rows of messages.
bool IndexMatchesRows(const std::string& path) {
  SqliteDb db;
  if (!db.Open(path, false, "h.db").ok()) return false;
  const Status s = db.Exec(
      "INSERT INTO messages_fts(messages_fts, rank) "
      "VALUES('integrity-check', 1)");
  EXPECT_TRUE(s.ok()) << s.ToString();
  return s.ok();
}

// Rows whose text holds word, found by the index and by the table.
void ExpectIndexFinds(const std::string& path, const std::string& word,
                      int64_t rows) {
  SqliteDb db;
  ASSERT_TRUE(db.Open(path, true, "h.db").ok());
  EXPECT_EQ(rows, Count(&db,
                        "SELECT count(*) FROM messages WHERE text LIKE "
                        "'%" +
                            word + "%'"))
      << word;
  EXPECT_EQ(rows, Count(&db,
                        "SELECT count(*) FROM messages_fts WHERE "
                        "messages_fts MATCH '\"" +
                            word + "\"'"))
      << word;
}

ExportOptions Options(const std::string& folder, const std::string& out) {
  ExportOptions o;
  o.folder = folder;
  o.out = out;
  o.codepage.mode = CodePageChoice::Mode::kNamed;
  o.codepage.codepage = 1252;
  o.tool_version = "test";
  return o;
}

TEST(SqliteSinkTest, ANewDatabaseGetsTheIndexOfItsRowsAndLaterUpdatesKeepIt) {
  test::TempDir dir;
  const std::string folder = dir.SubDir("account");
  // More rows than go to the index in one batch, and a row without a
  // text (the bytes after the last record), which the index counts too.
  std::vector<Record> records;
  for (int i = 0; i < 5000; ++i) {
    records.push_back(Message(i % 2 == 0 ? 2 : 99, 45000 + i * 0.01,
                              "alpha number " + std::to_string(i)));
  }
  test::WriteFile(folder + "1", test::RecordBytes(Message(1, 45000, "beta")));
  test::WriteFile(folder + "2", test::HistoryBytes(records) + "cut");
  test::WriteFile(folder + "3",
                  test::RecordBytes(Message(3, 45000, "alpha gamma")));

  const ExportOptions o = Options(folder, dir.path() + "h.db");
  std::ostringstream out, err;
  Console console{&out, &err, false};
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  // Neither OUT.tmp nor the index's own database is left.
  EXPECT_EQ((std::vector<std::string>{"account", "h.db"}), dir.Names());
  EXPECT_TRUE(IndexMatchesRows(o.out));
  ExpectIndexFinds(o.out, "alpha", 5001);
  ExpectIndexFinds(o.out, "alpha number 4999", 1);
  ExpectIndexFinds(o.out, "gamma", 1);
  {
    SqliteDb db;
    ASSERT_TRUE(db.Open(o.out, true, "h.db").ok());
    EXPECT_EQ(1,
              Count(&db, "SELECT count(*) FROM messages WHERE text IS NULL"));
  }

  // The update replaces contact 3's rows in the copied index.
  test::WriteFile(folder + "3",
                  test::RecordBytes(Message(3, 45000, "delta epsilon")));
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  EXPECT_TRUE(IndexMatchesRows(o.out));
  ExpectIndexFinds(o.out, "alpha", 5000);
  ExpectIndexFinds(o.out, "gamma", 0);
  ExpectIndexFinds(o.out, "delta epsilon", 1);
}

TEST(SqliteSinkTest, AHistoryFailingPartWayLeavesNoRowsOfItInANewDatabase) {
  test::TempDir dir;
  const std::string folder = dir.SubDir("account");
  // Long enough to be read in several blocks.
  std::vector<Record> records;
  for (int i = 0; i < 4000; ++i) {
    records.push_back(
        Message(i % 2 == 0 ? 2 : 99, 45000 + i * 0.01,
                "long history message number " + std::to_string(i)));
  }
  test::WriteFile(folder + "1",
                  test::RecordBytes(Message(1, 45000, "short history")));
  test::WriteFile(folder + "2", test::HistoryBytes(records));
  test::WriteFile(folder + "3",
                  test::RecordBytes(Message(3, 45000, "history after it")));

  const ExportOptions o = Options(folder, dir.path() + "h.db");
  std::ostringstream out, err;
  Console console{&out, &err, false};
  test::FaultFileSystem fs(DefaultFileSystem());
  ASSERT_EQ(kExitOk, RunExport(&fs, o, &console)) << err.str();
  const int reads = fs.steps(test::Step::kRead);
  ASSERT_GT(reads, 4);

  bool failed_part_way = false;
  for (int n = 1; n <= reads; ++n) {
    test::RemoveFile(o.out);
    fs.Reset();
    fs.FailAt(test::Step::kRead, n);
    err.str("");
    EXPECT_EQ(kExitFailed, RunExport(&fs, o, &console)) << n;
    failed_part_way |=
        err.str().find("reading failed part-way") != std::string::npos;

    SqliteDb db;
    ASSERT_TRUE(db.Open(o.out, true, "h.db").ok()) << n;
    // Every contact listed has all its rows, and no row is without one.
    EXPECT_EQ(0,
              Count(&db,
                    "SELECT count(*) FROM contacts c WHERE messages != "
                    "(SELECT count(*) FROM messages m WHERE m.file = c.file)"))
        << n;
    EXPECT_EQ(0, Count(&db,
                       "SELECT count(*) FROM messages WHERE file NOT IN "
                       "(SELECT file FROM contacts)"))
        << n;
    EXPECT_EQ(
        Count(&db, "SELECT count(*) FROM messages WHERE text LIKE '%history%'"),
        Count(&db,
              "SELECT count(*) FROM messages_fts WHERE messages_fts MATCH "
              "'history'"))
        << n;
    EXPECT_EQ(
        Count(&db,
              "SELECT count(*) FROM messages WHERE text LIKE '%long history%'"),
        Count(&db,
              "SELECT count(*) FROM messages_fts WHERE messages_fts MATCH "
              "'\"long history\"'"))
        << n;
    db.Close();
    EXPECT_TRUE(IndexMatchesRows(o.out)) << n;
    EXPECT_EQ((std::vector<std::string>{"account", "h.db"}), dir.Names()) << n;
  }
  EXPECT_TRUE(failed_part_way);
}

}  // namespace
}  // namespace tovalmere

#endif  // TOVALMERE_HAVE_SQLITE
