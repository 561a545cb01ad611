// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A new database is built without a journal, so a history that fails
// part-way cannot be rolled back: its rows must be taken out again, and the
// index built at the end must agree with what is left.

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

  ExportOptions o;
  o.folder = folder;
  o.out = dir.path() + "h.db";
  o.codepage.mode = CodePageChoice::Mode::kNamed;
  o.codepage.codepage = 1252;
  o.tool_version = "test";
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
  }
  EXPECT_TRUE(failed_part_way);
}

}  // namespace
}  // namespace tovalmere

#endif  // TOVALMERE_HAVE_SQLITE
