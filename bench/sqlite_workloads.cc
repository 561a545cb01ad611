// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "sqlite_workloads.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

#include "bench_util.h"
#include "tool_workloads.h"
#include "commands/export_command.h"
#include "commands/search_command.h"
#include "export/export_schema.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "platform/file_system.h"

namespace tovalmere {
namespace bench {

namespace {

// Registers the SQLite export and search workloads, and runs the exports whose memory is measured
// in child processes. AddSqliteWorkloads does little itself beyond listing the account for its
// titles: it stores closures that prepare files and run exports, queries or sqlite3 later. The
// closures share state through files under the layout's folders, some kept between runs and some
// rebuilt before each timing. RunSqliteChild is the other end of the memory checks, so the child
// names must be spelled the same in both functions.
int64_t FolderBytes(const std::string& folder) {
  int64_t sum = 0;
  for (const std::string& name : FilesIn(folder))
    sum += FileSize(folder + "/" + name);
  return sum;
}

// Runs the export command in this process and returns what it printed; Run ends the program if it
// fails. The codepage is named outright, 1251, the one the rare word in the generated histories is
// written in.
std::string Export(const std::string& folder, const std::string& db) {
  ExportOptions o;
  o.folder = folder;
  o.out = db;
  o.codepage.mode = CodePageChoice::Mode::kNamed;
  o.codepage.codepage = 1251;
  o.tool_version = "bench";
  return Run([&o](Console* c) { return RunExport(DefaultFileSystem(), o, c); },
             "export");
}

// Any nonzero status is fatal, so a command chained with && must succeed in all its parts.
void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) Fatal("failed: " + command);
}

// Debian's sqlite3 building the export's database from its rows: the same
// schema, the settings that suit it best, the rows imported as CSV, then the
// index by contact and the full-text index filled in one statement.
std::string Sqlite3Script(const std::string& csv) {
  // The page size comes first because it only takes effect while the database is still empty. The
  // negative cache size is in KiB, so 64 MiB. An automerge of 0 turns off FTS5's incremental
  // merging during the fill. The .import finds its table already made by the schema, so it takes
  // the first CSV line as data, which fits a file written without a header.
  return std::string(
             "PRAGMA page_size=16384;\n"
             "PRAGMA journal_mode=OFF;\n"
             "PRAGMA synchronous=OFF;\n"
             "PRAGMA locking_mode=EXCLUSIVE;\n"
             "PRAGMA cache_size=-65536;\n"
             "BEGIN;\n") +
         kExportSchema +
         "INSERT INTO messages_fts(messages_fts, rank) "
         "VALUES('automerge', 0);\n"
         "INSERT INTO messages_fts(messages_fts, rank) "
         "VALUES('crisismerge', 64);\n"
         ".import --csv " +
         csv + " messages\n" + kExportIndexes +
         "INSERT INTO messages_fts(rowid, words) "
         "SELECT id, words FROM messages;\n"
         "COMMIT;\n";
}

// One more message at the end of the history at path.
void AppendMessage(const std::string& path, int32_t sender) {
  std::string text = "one more message after the export";
  // The length goes into the head before the text is scrambled, which happens in place and keeps
  // the size. The sender given to the event and to the scrambling must be the same.
  THistEvent e = NewEvent(1, sender, 47000.5, static_cast<int32_t>(text.size()));
  ScrambleText(&text[0], text.size(), sender);
  std::string bytes = ReadWholeFile(path);
  bytes.append(reinterpret_cast<const char*>(&e), kEventHeadSize);
  bytes += text;
  WriteWholeFile(path, bytes);
}

// The benchmark account with every history four times over.
std::string FourTimesAccount(const Layout& layout) {
  const std::string folder = layout.root + "/sqlite-account-4x";
  const std::string stamp = folder + "/.made";
  // The stamp is written last, so a folder left half made by an interrupted run has none and is
  // rebuilt from nothing.
  if (Exists(stamp)) return folder;
  const std::string from = layout.Accounts(true, false);
  std::fprintf(stderr, "making %s\n", folder.c_str());
  RemoveTree(folder);
  MakeFolders(folder);
  for (const std::string& name : FilesIn(from)) {
    const std::string bytes = ReadWholeFile(from + "/" + name);
    // Repeating the bytes gives a valid history because a history is just records one after
    // another, with no file header.
    WriteWholeFile(folder + "/" + name, bytes + bytes + bytes + bytes);
  }
  WriteWholeFile(stamp, "");
  SyncAll();
  return folder;
}

// The UTF-8 spelling of the word that MakeLargeAccount plants in codepage 1251. The two must
// change together, or the queries find nothing.
constexpr char kRareUtf8[] = "товалмере";

// The 10-million-message account's database as this build exports it,
// named by the schema so that a build of another schema makes its own.
std::string LargeDb(const Layout& layout) {
  return layout.root + "/account-10m-schema" +
         std::to_string(kExportSchemaVersion) + ".db";
}

}  // namespace

void AddSqliteWorkloads(const Layout& layout, bool with_10m, Suite* suite) {
  const std::string account = layout.Accounts(true, false);
  const std::string title_of = std::to_string(FilesIn(account).size()) +
                               " contacts, " + Megabytes(FolderBytes(account));
  {
    const std::string work = layout.Work("sqlite-export");
    const std::string csv = work + "/messages.csv";
    Comparison c;
    c.id = "7";
    c.subject.title = "export to SQLite with its index, " + title_of;
    // The output folder is emptied each time because an export onto an existing database only
    // updates it, which is what 7r measures. The sync keeps earlier writes from being flushed
    // during the timed run.
    c.subject.prepare = [work] {
      RemoveTree(work + "/ours");
      MakeFolders(work + "/ours");
      SyncAll();
    };
    c.subject.run = [account, work] {
      Export(account, work + "/ours/history.db");
    };
    c.reference.title = "sqlite3 building it from the rows as CSV";
    c.reference.prepare = [account, work, csv] {
      // The CSV is made once, untimed, and kept. It is written under a temporary name and renamed,
      // so a file with the final name is complete.
      if (!Exists(csv)) {
        MakeFolders(work);
        Export(account, work + "/rows.db");
        Shell("sqlite3 -csv " + work + "/rows.db 'SELECT * FROM messages' > " +
              csv + ".tmp && mv " + csv + ".tmp " + csv);
        RemoveTree(work + "/rows.db");
      }
      WriteWholeFile(work + "/build.sql", Sqlite3Script(csv));
      RemoveTree(work + "/theirs");
      MakeFolders(work + "/theirs");
      SyncAll();
    };
    c.reference.run = [work] {
      Shell("sqlite3 " + work + "/theirs/history.db < " + work +
            "/build.sql > /dev/null");
    };
    // If sqlite3 takes 10 s, the export may take 4 s.
    c.limit = 0.4;
    c.limit_text = "0.4 x sqlite3";
    suite->comparisons.push_back(std::move(c));
  }
  {
    const std::string work = layout.Work("sqlite-again");
    const std::string folder = work + "/account";
    const std::vector<std::string> names = FilesIn(account);
    // The middle history is the one that changes. The account must hold at least one, and its file
    // name must be a number, since it becomes the sender of the new message.
    const std::string changed = names[names.size() / 2];
    Comparison c;
    c.id = "7r";
    c.subject.title = "export to SQLite again after one new message, " +
                      title_of;
    // Copying a std::function copies its captures, so the flag is held by a shared pointer that
    // all copies of the closure see.
    auto made = std::make_shared<bool>(false);
    c.subject.prepare = [account, work, folder, changed, made] {
      // Made once a run of this program (by its own build): the account
      // and its first export, which every run starts from; the changed
      // history is put back as it was.
      if (!*made) {
        RemoveTree(work);
        MirrorFolder(account, folder, true);
        Export(folder, work + "/first.db");
        *made = true;
      }
      // Copying back comes before the append, so each run sees exactly one new message instead of
      // one more per repetition. The database is put back too, since the timed run brings it up to
      // date.
      CopyFileBlocks(account + "/" + changed, folder + "/" + changed, false,
                     true);
      CopyFileBlocks(work + "/first.db", work + "/again.db", false);
      AppendMessage(folder + "/" + changed, std::atoi(changed.c_str()));
      SyncAll();
    };
    c.subject.run = [work, folder] {
      const std::string out = Export(folder, work + "/again.db");
      // Proves that the run skipped unchanged histories; otherwise the time would be that of a
      // full export.
      if (out.find(" unchanged since the last export") == std::string::npos)
        Fatal("the export again read every history:\n" + out);
    };
    c.reference.title = "the first export";
    c.reference.prepare = [work] {
      // Without an old database the export starts from nothing. The account folder is made by the
      // subject's prepare, which therefore has to run before this reference.
      RemoveTree(work + "/new.db");
      SyncAll();
    };
    c.reference.run = [work, folder] { Export(folder, work + "/new.db"); };
    c.limit = 0.15;
    c.limit_text = "0.15 x the first";
    suite->comparisons.push_back(std::move(c));
  }
  if (with_10m) {
    const std::string large = layout.root + "/account-10m";
    const std::string db = LargeDb(layout);
    // Shared by subject and reference of both queries. The first call builds the 400 x 25000 =
    // 10,000,000 messages and their database; later calls find both in place.
    auto prepare = [large, db] {
      MakeLargeAccount(large, 400, 25000);
      if (!Exists(db)) {
        Export(large, db + ".tmp");
        Shell("mv " + db + ".tmp " + db);
      }
      SyncAll();
    };
    // The rare word is planted in one message of every 40th contact, so 400 contacts give 10. The
    // database and the folder scan must both pass, which shows that they answer the same question.
    auto check = [](const std::string& out) {
      if (out.find("10 messages found in 10 contacts") == std::string::npos) {
        Fatal("the rare word gave:\n" +
              out.substr(out.size() > 500 ? out.size() - 500 : 0));
      }
    };
    struct Query {
      const char* id;
      const char* what;
      std::string query;
    };
    for (const Query& q :
         {Query{"9", "a word", kRareUtf8},
          Query{"9p", "a prefix", std::string("товалм*")}}) {
      Comparison c;
      c.id = q.id;
      c.subject.title = std::string("search --db for ") + q.what +
                        ", 10M messages";
      c.subject.prepare = prepare;
      // The closure needs its own copy, since q refers to a list that is gone when it runs.
      const std::string query = q.query;
      c.subject.run = [db, check, query] { check(Search("", db, query)); };
      c.reference.title = "scan of the same folder";
      c.reference.prepare = prepare;
      c.reference.run = [large, check, query] {
        check(Search(large, "", query));
      };
      c.limit = 0.01;
      c.limit_text = "100 x faster";
      suite->comparisons.push_back(std::move(c));
    }
  }

  MemoryCheck m;
  m.id = "M7";
  m.title = "export to SQLite peak memory, the account and 4 x its messages";
  // The larger account is made here, ahead of the child, so that building it does not count in the
  // child's peak.
  m.prepare = [layout] {
    FourTimesAccount(layout);
    RemoveTree(layout.Work("sqlite-memory"));
    MakeFolders(layout.Work("sqlite-memory"));
  };
  m.child_small = "sqlite-export-1x";
  m.child_large = "sqlite-export-4x";
  // A 1x peak of 40 MiB allows 50 MiB for four times the messages.
  m.large_within = 1.25;
  m.limit_text = "4x within 1.25 x the 1x peak";
  suite->memory.push_back(std::move(m));

  if (!with_10m) return;
  MemoryCheck b;
  b.id = "M7b";
  b.title = "export to SQLite peak memory, 10M messages";
  b.prepare = [layout] {
    RemoveTree(layout.Work("sqlite-memory"));
    MakeFolders(layout.Work("sqlite-memory"));
  };
  // With no child_large this is an absolute bound, taken over the peak of an idle child.
  b.child_small = "sqlite-export-10m";
  b.limit_bytes = int64_t{200} << 20;
  b.limit_text = "200 MiB";
  suite->memory.push_back(std::move(b));
}

// An unknown name returns false before anything is touched on disk. The database is removed at the
// end so that the next child also makes a full export.
bool RunSqliteChild(const std::string& name, const Layout& layout) {
  std::string folder;
  if (name == "sqlite-export-1x") {
    folder = layout.Accounts(true, false);
  } else if (name == "sqlite-export-4x") {
    folder = FourTimesAccount(layout);
  } else if (name == "sqlite-export-10m") {
    folder = layout.root + "/account-10m";
    MakeLargeAccount(folder, 400, 25000);
  } else {
    return false;
  }
  const std::string db = layout.Work("sqlite-memory") + "/history.db";
  Export(folder, db);
  RemoveTree(db);
  return true;
}

}  // namespace bench
}  // namespace tovalmere
