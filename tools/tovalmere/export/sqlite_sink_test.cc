// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A new database is built without a journal, so a history that fails
// part-way cannot be rolled back: its rows must be taken out again, and the
// index must agree with what is left. Its full-text index is built in a
// database of its own while the rows go in, and copied in at the end.

#include "export/sqlite_sink.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/console.h"
#include "commands/export_command.h"
#include "commands/search_command.h"
#include "export/sqlite_db.h"
#include "gtest/gtest.h"
#include "history/scramble.h"
#include "testing/fault_file_system.h"
#include "testing/test_util.h"

#if TOVALMERE_HAVE_SQLITE

namespace tovalmere {
namespace {

using test::Record;

// The text is taken by value because the scrambling works on the bytes where they lie. The record
// then holds only scrambled bytes, so a test that finds a plain word in the database has also seen
// the export undo the scrambling. An empty text is left alone, as it has no byte to work on.
Record Message(int32_t sender, double time, std::string text) {
  if (!text.empty()) ScrambleText(&text[0], text.size(), sender);
  Record r;
  r.sender = sender;
  r.time = time;
  r.text = text;
  return r;
}

// Gives the first column of the first row, or -1 when the query has no row, which no count can be
// mistaken for. Failures are reported with EXPECT and the SQL, since ASSERT can't be used in a
// function that returns a value.
int64_t Count(SqliteDb* db, const std::string& sql) {
  SqliteStatement q;
  EXPECT_TRUE(db->Prepare(sql, &q).ok()) << sql;
  bool row = false;
  EXPECT_TRUE(q.Step(&row).ok()) << sql;
  const int64_t n = row ? q.ColumnInt(0) : -1;
  // n is read before this, because a column can be read only while the statement stands on its
  // row.
  q.Reset();
  return n;
}

// FTS5's own check of the index against the rows of messages.
bool IndexMatchesRows(const std::string& path) {
  SqliteDb db;
  // Opened for writing although nothing is meant to change: FTS5 takes its commands as INSERTs
  // into the index table, which a read-only connection refuses.
  if (!db.Open(path, false, "h.db").ok()) return false;
  // The rank of 1 matters. For an index of external content, FTS5 otherwise checks only that the
  // index agrees with itself and doesn't compare it with the rows of messages.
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
  // The table is searched by substring and the index by whole words, so the two agree only for
  // words that don't also occur inside longer ones. Choose test texts with that in mind.
  EXPECT_EQ(rows, Count(&db,
                        "SELECT count(*) FROM messages WHERE text LIKE "
                        "'%" +
                            word + "%'"))
      << word;
  // The double quotes make a phrase of it: "alpha number 4999" must match three words next to each
  // other in this order, not three words anywhere in the text.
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
  // Senders 2 and 99 take turns, so the history has two sides. Times are in days, so 0.01 is 14.4
  // minutes and the 5000 messages span 50 days.
  for (int i = 0; i < 5000; ++i) {
    records.push_back(Message(i % 2 == 0 ? 2 : 99, 45000 + i * 0.01,
                              "alpha number " + std::to_string(i)));
  }
  test::WriteFile(folder + "1", test::RecordBytes(Message(1, 45000, "beta")));
  // The three bytes of "cut" make no record. They become a piece without an event, whose row has
  // NULL for its text and words but still goes into the index.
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
  // 5000 messages of contact 2 and the "alpha gamma" of contact 3.
  ExpectIndexFinds(o.out, "alpha", 5001);
  // The last message of the long history: it is found only if the final, partly filled batch
  // reached the index too.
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
  // OUT exists now, so this run takes the update path: one transaction per contact and the index
  // changed row by row. The new text is two bytes longer than "alpha gamma", so the file's size
  // gives the change away even if its time doesn't.
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  EXPECT_TRUE(IndexMatchesRows(o.out));
  ExpectIndexFinds(o.out, "alpha", 5000);
  // The old words must leave the index along with the row. They do so only because the sink hands
  // the index the old text before it deletes the row.
  ExpectIndexFinds(o.out, "gamma", 0);
  ExpectIndexFinds(o.out, "delta epsilon", 1);
}

// One run without faults counts the reads an export makes. The export is then repeated once per
// read, with that read failing, so the failure falls at each possible place: before, within and
// after the long history.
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
  // Guards against a loop too short to mean anything. Whether a fault really fell inside a history
  // is settled by failed_part_way at the end.
  ASSERT_GT(reads, 4);

  bool failed_part_way = false;
  for (int n = 1; n <= reads; ++n) {
    // Without this, later rounds would update the database in place, where a failed contact is
    // simply rolled back. Only a new database takes the path without a journal that is tested
    // here.
    test::RemoveFile(o.out);
    // The reset comes before the fault is set, so that n counts the reads of this round's export
    // alone.
    fs.Reset();
    fs.FailAt(test::Step::kRead, n);
    err.str("");
    // The command reports failure, yet the database must be there and open below: a history that
    // can't be read drops out, and the others are still exported.
    EXPECT_EQ(kExitFailed, RunExport(&fs, o, &console)) << n;
    // Gathered over all rounds, since a fault at the start of a history isn't part-way and a
    // single round proves nothing.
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
    // Compared with each other and not with a fixed number, because how many messages are left
    // depends on which history failed. All three histories contain the word, so leftovers of any
    // of them in the index would show.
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
    // Closed before the check opens the same file for writing and before the folder is listed.
    db.Close();
    EXPECT_TRUE(IndexMatchesRows(o.out)) << n;
    EXPECT_EQ((std::vector<std::string>{"account", "h.db"}), dir.Names()) << n;
  }
  EXPECT_TRUE(failed_part_way);
}

// first_row of each contact, by file name: an export that reads a history
// again gives its rows new ids (those after the last row, unless its rows
// were the last).
std::vector<int64_t> FirstRows(const std::string& path) {
  SqliteDb db;
  EXPECT_TRUE(db.Open(path, true, "h.db").ok());
  std::vector<int64_t> rows;
  // A contact that isn't listed gives -1 here, from Count.
  for (const char* file : {"1", "2", "3"}) {
    rows.push_back(Count(&db, std::string("SELECT first_row FROM contacts "
                                          "WHERE file = '") +
                                  file + "'"));
  }
  return rows;
}

// A history read again is recognised by its new row ids, not by its content, which may well be the
// same as before. The byte E9 is a different letter in code pages 1252 and 1251, so the change of
// code page does alter the texts.
TEST(SqliteSinkTest, AnExportAgainReadsTheHistoriesThatChangedOnly) {
  test::TempDir dir;
  const std::string folder = dir.SubDir("account");
  for (const char* file : {"1", "2", "3"}) {
    test::WriteFile(folder + file,
                    test::RecordBytes(Message(std::atoi(file), 45000,
                                              std::string("caf\xE9 ") + file)));
  }
  ExportOptions o = Options(folder, dir.path() + "h.db");
  std::ostringstream out, err;
  Console console{&out, &err, false};
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  FileSystem* fs = DefaultFileSystem();
  struct Case {
    const char* what;
    std::function<void(ExportOptions*)> change;
    std::vector<bool> read_again;  // contacts 1, 2, 3
  };
  // The cases build on one another: changes to the files and to o stay for those after. Taken in
  // file order, the contacts start at rows 1, 2 and 3; the added message moves contact 2 to rows 4
  // and 5, and the new code page then gives first rows 6, 7 and 9. A case that rereads only the
  // contact holding the last rows could get the same ids back and look unread, so keep that in
  // mind when adding or reordering cases.
  const std::vector<Case> cases = {
      {"nothing changed", [](ExportOptions*) {}, {false, false, false}},
      {"a message added to 2",
       [&](ExportOptions*) {
         test::WriteFile(folder + "2",
                         test::RecordBytes(Message(2, 45000, "caf\xE9 2")) +
                             test::RecordBytes(Message(2, 45001, "more")));
       },
       {false, true, false}},
      {"another code page",
       [](ExportOptions* x) { x->codepage.codepage = 1251; },
       {true, true, true}},
      {"another scrambling state", [](ExportOptions* x) { x->state = 7; },
       {true, true, true}},
      // The same bytes and time under the name, but another file.
      {"1 put in place again",
       [&](ExportOptions*) {
         // Size and time stay equal, so only the volume and index in the stored identity can tell
         // the new file from the old.
         const std::string name = NativePath(folder + "1");
         ASSERT_TRUE(fs->Copy(name, name + ".new").ok());
         ASSERT_TRUE(fs->Replace(name + ".new", name).ok());
       },
       {!test::IsWindowsBuild(), false, false}},
  };
  for (const Case& c : cases) {
    const std::vector<int64_t> before = FirstRows(o.out);
    c.change(&o);
    out.str("");
    ASSERT_EQ(kExitOk, RunExport(fs, o, &console)) << c.what << err.str();
    const std::vector<int64_t> after = FirstRows(o.out);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(c.read_again[i], before[i] != after[i]) << c.what << " " << i;
    // Contacts passed over count as exported too; the sink hands back their message counts from
    // the database.
    EXPECT_NE(out.str().find("3 contacts exported"), std::string::npos)
        << out.str();
    EXPECT_TRUE(IndexMatchesRows(o.out)) << c.what;
  }
  // What the last export read them as is what they hold.
  SqliteDb db;
  ASSERT_TRUE(db.Open(o.out, true, "h.db").ok());
  EXPECT_EQ(3, Count(&db,
                     "SELECT count(*) FROM contacts WHERE codepage = 1251 "
                     "AND read_with = 'state 7'"));
  // Two messages in contact 2 since the second case, and one each in 1 and 3.
  EXPECT_EQ(4, Count(&db, "SELECT count(*) FROM messages WHERE type = 'event'"));
}

TEST(SqliteSinkTest, ContactsWhoseHistoriesAreGoneAreNamedAndPrunedOnlyAsked) {
  test::TempDir dir;
  const std::string folder = dir.SubDir("account");
  for (const char* file : {"1", "2", "3"}) {
    test::WriteFile(folder + file,
                    test::RecordBytes(Message(std::atoi(file), 45000,
                                              std::string("kept ") + file)));
  }
  ExportOptions o = Options(folder, dir.path() + "h.db");
  std::ostringstream out, err;
  Console console{&out, &err, false};
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  test::RemoveFile(folder + "2");
  // Adds the contact's message rows to its row in contacts: 2 when both are there, 0 when both are
  // gone, and 1 if a removal did only half its work.
  auto held = [&o](const char* file) {
    SqliteDb db;
    EXPECT_TRUE(db.Open(o.out, true, "h.db").ok());
    return Count(&db, std::string("SELECT count(*) FROM messages WHERE "
                                  "file = '") +
                          file + "'") +
           Count(&db, std::string("SELECT count(*) FROM contacts WHERE "
                                  "file = '") +
                          file + "'");
  };
  // One contact's export touches no other.
  o.has_contact = true;
  o.contact = 1;
  out.str("");
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  EXPECT_EQ(out.str().find("gone"), std::string::npos) << out.str();
  o.has_contact = false;
  out.str("");
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  EXPECT_NE(out.str().find("kept 1 contact whose history is gone from " +
                           folder + ": 2 (--prune removes them)"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(2, held("2"));
  // Without --prune the missing history's text stays searchable.
  ExpectIndexFinds(o.out, "kept", 3);

  o.prune = true;
  out.str("");
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  // The line break right after the number makes sure that the hint about --prune is no longer
  // given.
  EXPECT_NE(out.str().find("removed 1 contact whose history is gone from " +
                           folder + ": 2\n"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(0, held("2"));
  EXPECT_EQ(2, held("3"));
  ExpectIndexFinds(o.out, "kept", 2);
  EXPECT_TRUE(IndexMatchesRows(o.out));
}

// The sink as the command drives it, with a contact's name.
TEST(SqliteSinkTest, AContactsNameIsInContactsAndNoneIsNull) {
  test::TempDir dir;
  ExportTarget target;
  target.fs = DefaultFileSystem();
  target.out = dir.path() + "h.db";
  target.source = dir.path();
  target.tool_version = "test";
  for (int round = 0; round < 2; ++round) {  // a new database, then again
    // Declared inside the loop so that the sink, and with it the lock on OUT, is gone before the
    // next round opens the same database.
    std::unique_ptr<ExportSink> sink;
    ASSERT_TRUE(OpenSqliteSink(target, &sink).ok());
    for (const char* name : {"\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0", ""}) {
      ExportContact contact;
      contact.file = *name != '\0' ? "1" : "2";
      contact.path = contact.file;
      contact.contact = std::atoi(contact.file.c_str());
      contact.codepage = 1251;
      // Contact 1 is named in Cyrillic in the first round and "Anna" in the second; contact 2 has
      // no name in either. The second round thus tests that the update of an existing row replaces
      // the name.
      contact.name = round == 0 || *name == '\0' ? name : "Anna";
      ASSERT_TRUE(sink->BeginContact(contact).ok());
      // The empty tally and the absence of pieces leave first_row and last_row NULL, so in the
      // second round BeginContact has no old rows to delete.
      ASSERT_TRUE(sink->EndContact(Status::OK(), ContactTally()).ok());
    }
    ASSERT_TRUE(sink->Finish(Status::OK()).ok());
    SqliteDb db;
    ASSERT_TRUE(db.Open(target.out, true, "h.db").ok());
    EXPECT_EQ(1, Count(&db, round == 0 ? "SELECT count(*) FROM contacts WHERE "
                                         "file = '1' AND name = 'Анна'"
                                       : "SELECT count(*) FROM contacts WHERE "
                                         "file = '1' AND name = 'Anna'"));
    EXPECT_EQ(1, Count(&db,
                       "SELECT count(*) FROM contacts WHERE file = '2' AND "
                       "name IS NULL"));
  }
}

// An export of the schema before: named as such by search, brought up to
// date by an export into it.
TEST(SqliteSinkTest, AnExportOfTheSchemaBeforeIsBroughtUpToDate) {
  test::TempDir dir;
  const std::string folder = dir.SubDir("account");
  test::WriteFile(folder + "1", test::RecordBytes(Message(1, 45000, "older")));
  test::WriteFile(folder + "2", test::RecordBytes(Message(2, 45000, "newer")));
  const ExportOptions o = Options(folder, dir.path() + "h.db");
  std::ostringstream out, err;
  Console console{&out, &err, false};
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  {
    // What the schema before made.
    SqliteDb db;
    ASSERT_TRUE(db.Open(o.out, false, "h.db").ok());
    // Works backwards from a current export: the later columns go, the index is made anew with the
    // older options and refilled from the words in messages, and the schema number is set last.
    // The number is what makes the sink run its upgrade. Losing history_identity and read_with
    // also takes away what an unchanged history is recognised by.
    ASSERT_TRUE(db.Exec("BEGIN;"
                        "ALTER TABLE contacts DROP COLUMN name;"
                        "ALTER TABLE contacts DROP COLUMN history_identity;"
                        "ALTER TABLE contacts DROP COLUMN read_with;"
                        "DROP TABLE messages_fts;"
                        "CREATE VIRTUAL TABLE messages_fts USING fts5(words, "
                        "content='messages', content_rowid='id', "
                        "columnsize=0, tokenize='ascii');"
                        "INSERT INTO messages_fts(messages_fts) "
                        "VALUES('rebuild');"
                        "UPDATE tovalmere_meta SET value = '2' "
                        "WHERE key = 'schema';"
                        "COMMIT;")
                    .ok());
  }
  SearchOptions so;
  so.db = o.out;
  so.query = "older";
  err.str("");
  // The same search is run again after the export below and must then succeed.
  EXPECT_NE(kExitOk, RunSearch(DefaultFileSystem(), so, &console));
  EXPECT_NE(err.str().find("export of schema 2, made by an earlier version; "
                           "export into it again"),
            std::string::npos)
      << err.str();

  test::WriteFile(folder + "2", test::RecordBytes(Message(2, 45000, "newest")));
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  EXPECT_TRUE(IndexMatchesRows(o.out));
  // Contact 1's file wasn't touched, so this shows that its text is still found after the upgrade.
  ExpectIndexFinds(o.out, "older", 1);
  ExpectIndexFinds(o.out, "newest", 1);
  out.str("");
  EXPECT_EQ(kExitOk, RunSearch(DefaultFileSystem(), so, &console)) << err.str();
  EXPECT_NE(out.str().find("older"), std::string::npos) << out.str();
}

#if !defined(_WIN32)
// Other programs find the full-text index by the table it is of: Debian's
// sqlite-utils searches the export as any database it made itself.
TEST(SqliteSinkTest, SqliteUtilsSearchesTheExport) {
  test::TempDir dir;
  const std::string folder = dir.SubDir("account");
  test::WriteFile(folder + "1",
                  test::RecordBytes(Message(1, 45000, "see you on friday")) +
                      test::RecordBytes(Message(1, 45001, "not this one")));
  const ExportOptions o = Options(folder, dir.path() + "h.db");
  std::ostringstream out, err;
  Console console{&out, &err, false};
  ASSERT_EQ(kExitOk, RunExport(DefaultFileSystem(), o, &console)) << err.str();
  // The tool's error output is joined to its normal output, so that a failed expectation below
  // prints the reason.
  const std::string command =
      "sqlite-utils search '" + o.out + "' messages friday 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string found;
  char block[4096];
  // Reads to the end before the pipe is closed; closing early could stop the tool while it is
  // still writing and spoil its exit status.
  for (size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;)
    found.append(block, n);
  // Also fails when the tool isn't installed, as the shell then exits with a status other than 0.
  EXPECT_EQ(0, ::pclose(pipe)) << found;
  EXPECT_NE(found.find("\"text\": \"see you on friday\""), std::string::npos)
      << found;
  EXPECT_EQ(found.find("not this one"), std::string::npos) << found;
}
#endif

}  // namespace
}  // namespace tovalmere

#endif  // TOVALMERE_HAVE_SQLITE
