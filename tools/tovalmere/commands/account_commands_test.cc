// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// export, search and stats over a whole account folder, run as people run
// the tool. The database an export makes is read back with Debian's sqlite3
// program, as its users would; under Wine, where that program cannot run,
// through the SQLite the Windows tool is linked with. A build without SQLite
// and the charset detector must say that they are missing.

#include <algorithm>
#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#if TOVALMERE_HAVE_SQLITE && defined(_WIN32)
#include <sqlite3.h>
#endif

#include "export/output_folder.h"
#include "gtest/gtest.h"
#include "testing/test_util.h"
#include "testing/tool_runner.h"
#include "text/ole_date.h"

namespace tovalmere {
namespace {

using test::Contains;
using test::Describe;
using test::History;
using test::Message;
using test::TempDir;
using test::Tool;
using test::ToolRun;

constexpr double kDay = 39512.5;  // 2008-03-05 12:00
constexpr double kMinute = 1.0 / 1440;
constexpr int32_t kOwner = 987654;

class AccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    account_ = dir_.SubDir("account");
    test::WriteFile(
        account_ + "100",
        History({{100, kDay, u"Привет! Как дела?", 1251},
                 {kOwner, kDay + kMinute, u"Всё хорошо. ПРИВЕТ всем!", 1251},
                 {100, kDay + 2 * kMinute, u"Ёлка стоит, don't worry", 1251}}));
    // Damage between two events and a record cut short at the end.
    const std::string tail = test::RecordBytes(
        test::MakeRecord({200, kDay + 40, u"Unfinished business", 1251}));
    test::WriteFile(
        account_ + "200",
        History({{200, kDay + 31, u"Meet me at the Station", 1251}}) +
            "\x01\x02\x03" +
            History({{kOwner, kDay + 32, u"station? which station", 1251}}) +
            tail.substr(0, 37 + 4));
    test::WriteFile(account_ + "300", test::Le32(-3) + "secret");
    test::WriteFile(account_ + "readme.txt", "not a history");
    dir_.SubDir("account" + std::string(1, test::Sep()) + "400");
  }

  ToolRun Run(const std::vector<std::string>& args, int want_status) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(want_status, run.status) << Describe(args, run);
    return run;
  }

  TempDir dir_;
  std::string account_;
};

// --- export into folders ---------------------------------------------------

TEST_F(AccountTest, FileExportsHoldWhatDumpWrites) {
  for (const char* format : {"json", "csv", "txt"}) {
    const std::string out = dir_.path() + format;
    const ToolRun run = Run(
        {"export", account_, out, "--format", format, "--codepage", "1251"}, 0);
    EXPECT_TRUE(Contains(run.out, "300: skipped, protected history"))
        << run.out;
    EXPECT_TRUE(
        Contains(run.out,
                 "200: exported with 3 damaged bytes in 1 stretch marked and "
                 "its cut-short last record marked"))
        << run.out;
    EXPECT_TRUE(
        Contains(run.out,
                 ": 2 contacts exported (5 messages, 1 with damage marked), "
                 "1 skipped, 0 failed\n"))
        << run.out;
    EXPECT_EQ(std::vector<std::string>({".tovalmere-export",
                                        std::string("100.") + format,
                                        std::string("200.") + format}),
              test::NamesIn(out + test::Sep()));
    for (const char* contact : {"100", "200"}) {
      const ToolRun dump = Run({"dump", account_ + contact, "--format", format,
                                "--codepage", "1251"},
                               0);
      EXPECT_EQ(dump.out,
                test::ReadFile(out + test::Sep() + contact + "." + format))
          << format << " " << contact;
    }
    // Again into the same folder: brought up to date, nothing else there.
    Run({"export", account_, out, "--format", format, "--codepage", "1251"}, 0);
    EXPECT_EQ(3u, test::NamesIn(out + test::Sep()).size());
  }
}

// The txt export for people: a day's heading, then a line a message, damage
// marked where it is.
TEST_F(AccountTest, TxtExportReadsAsTheHistoryGoes) {
  const std::string out = dir_.path() + "txt";
  Run({"export", account_, out, "--format", "txt", "--codepage", "1251"}, 0);
  EXPECT_EQ(
      "Messages with 100\n"
      "\n== 2008-03-05, Wednesday ==\n"
      "12:00:00 in  100: Привет! Как дела?\n"
      "12:01:00 out 987654: Всё хорошо. ПРИВЕТ всем!\n"
      "12:02:00 in  100: Ёлка стоит, don't worry\n",
      test::ReadFile(out + test::Sep() + "100.txt"));
  EXPECT_EQ(
      "Messages with 200\n"
      "\n== 2008-04-05, Saturday ==\n"
      "12:00:00 in  200: Meet me at the Station\n"
      "--- 3 damaged bytes at offset 59: no message could be read there ---\n"
      "\n== 2008-04-06, Sunday ==\n"
      "12:00:00 out 987654: station? which station\n"
      "--- the file ends inside the record at offset 121: 41 of 56 bytes are "
      "there, the message below as far as it goes ---\n"
      "\n== 2008-04-14, Monday ==\n"
      "12:00:00 in  200: Unfi\n",
      test::ReadFile(out + test::Sep() + "200.txt"));
  // --spreadsheet is for csv alone.
  const ToolRun wrong = Run({"export", account_, dir_.path() + "sheet",
                             "--format", "txt", "--spreadsheet"},
                            2);
  EXPECT_TRUE(Contains(wrong.err, "--spreadsheet is for --format csv"))
      << wrong.err;
}

TEST_F(AccountTest, ExportRefusesAnOutputThatIsNotOurs) {
  const std::string foreign = dir_.SubDir("photos");
  test::WriteFile(foreign + "cat.jpg", "meow");
  const std::string json = dir_.path() + "json";
  Run({"export", account_, json, "--format", "json", "--codepage", "1251"}, 0);
  const std::string file = dir_.File("notes.db");
  test::WriteFile(file, "plain text, no database");

  const struct {
    std::vector<std::string> args;
    std::string err;
  } kCases[] = {
      {{"export", account_, foreign, "--format", "json"},
       "is neither empty nor a folder of a tovalmere export"},
      {{"export", account_, json, "--format", "csv"},
       "holds an export of another format (json)"},
      {{"export", account_, file, "--format", "csv"},
       "is a file, not a folder"},
      {{"export", dir_.path() + "nowhere", json, "--format", "json"},
       "no such folder"},
      {{"export", account_, json, "--format", "json", "--contact", "555"},
       "no history of contact 555"},
      {{"export", account_, foreign, "--format", "html"},
       "exists and is no export of this tool"},
      {{"export", account_, json, "--format", "html"},
       "holds an export of another format (json)"},
      {{"export", account_, file, "--format", "html"},
       "exists and is no export of this tool"},
  };
  for (const auto& c : kCases) {
    const ToolRun run = Run(c.args, 1);
    EXPECT_TRUE(Contains(run.err, c.err)) << Describe(c.args, run);
  }
  EXPECT_EQ(std::vector<std::string>({"cat.jpg"}), test::NamesIn(foreign));
  EXPECT_EQ("plain text, no database", test::ReadFile(file));
  EXPECT_EQ(
      std::vector<std::string>({".tovalmere-export", "100.json", "200.json"}),
      test::NamesIn(json + test::Sep()));
  EXPECT_FALSE(test::FileExists(json + ".tmp"));
}

TEST_F(AccountTest, ExportOfOneContactLeavesTheOthers) {
  const std::string out = dir_.path() + "csv";
  Run({"export", account_, out, "--format", "csv", "--codepage", "1251",
       "--contact", "200"},
      0);
  EXPECT_EQ(std::vector<std::string>({".tovalmere-export", "200.csv"}),
            test::NamesIn(out + test::Sep()));
}

// Every file under path (a file, or a folder and all it holds) by its
// name relative to path, with its bytes; empty when nothing is there.
std::map<std::string, std::string> FilesUnder(const std::string& path) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  const fs::path root = fs::u8path(path);
  std::error_code ec;
  if (fs::is_regular_file(root, ec)) {
    files[""] = test::ReadFile(path);
    return files;
  }
  if (!fs::is_directory(root, ec)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).generic_u8string()] =
          test::ReadFile(entry.path().u8string());
  }
  return files;
}

// What an export leaves beside OUT while it runs.
bool AnyBeside(const std::string& out) {
  for (const char* end : {".tmp", ".old", ".lock", ".index.tmp"}) {
    if (std::filesystem::exists(std::filesystem::u8path(out + end)))
      return true;
  }
  return false;
}

std::vector<std::string> ExportFormats() {
  std::vector<std::string> formats = {"json", "csv", "txt", "html"};
#if TOVALMERE_HAVE_SQLITE
  formats.push_back("sqlite");
#endif
  return formats;
}

constexpr char kUnderWay[] = "another export into it is under way";

// Another program that exports into OUT holds its lock (this test process
// here, as the export takes it): an export into the same OUT is refused at
// once and changes nothing; once the lock is let go it runs.
TEST_F(AccountTest, AnExportIntoAnOutUnderWayIsRefusedAtOnce) {
  for (const std::string& format : ExportFormats()) {
    const std::string out = dir_.path() + "busy-" + format;
    Run({"export", account_, out, "--format", format, "--codepage", "1251"}, 0);
    const auto before = FilesUnder(out);
    ASSERT_FALSE(before.empty()) << format;
    std::unique_ptr<FolderLock> lock;
    ASSERT_TRUE(LockExport(DefaultFileSystem(), out, &lock).ok());
    const ToolRun refused = Run(
        {"export", account_, out, "--format", format, "--codepage", "1251"}, 1);
    EXPECT_TRUE(Contains(refused.err, kUnderWay)) << format << refused.err;
    EXPECT_EQ(before, FilesUnder(out)) << format;
    lock.reset();
    EXPECT_FALSE(AnyBeside(out)) << format;
    Run({"export", account_, out, "--format", format, "--codepage", "1251"}, 0);
    EXPECT_FALSE(AnyBeside(out)) << format;
  }
}

// Two exports started together into one OUT, as two processes: each runs
// to its end or is refused with that message, and OUT is then what one
// export alone makes, with nothing left beside it.
TEST_F(AccountTest, TwoExportsIntoOneOutTakeTurnsOrRefuse) {
  std::vector<Message> many;
  for (int i = 0; i < 4000; ++i) {
    many.push_back({i % 2 ? kOwner : 700, kDay + i * kMinute,
                    u"Сообщение номер " +
                        std::u16string(1, static_cast<char16_t>(u'а' + i % 30)),
                    1251});
  }
  test::WriteFile(account_ + "700", History(many));
  for (const std::string& format : ExportFormats()) {
    const std::string alone = dir_.path() + "alone-" + format;
    Run({"export", account_, alone, "--format", format, "--codepage", "1251"},
        0);
    for (int round = 0; round < 3; ++round) {
      const std::string out =
          dir_.path() + "both-" + format + std::to_string(round);
      const std::vector<std::string> args = {"export", account_,   out,
                                             "--format", format, "--codepage",
                                             "1251"};
      ToolRun runs[2];
      std::thread second([&] { runs[1] = Tool(args); });
      runs[0] = Tool(args);
      second.join();
      int done = 0;
      for (const ToolRun& run : runs) {
        if (run.status == 0) {
          ++done;
        } else {
          EXPECT_EQ(1, run.status) << Describe(args, run);
          EXPECT_TRUE(Contains(run.err, kUnderWay)) << Describe(args, run);
        }
      }
      EXPECT_GE(done, 1) << format;
      EXPECT_FALSE(AnyBeside(out)) << format;
      if (format == "sqlite") {
        // The database holds its times of making: its rows are compared.
        const ToolRun want =
            Run({"search", "--db", alone, "Сообщение", "--contact", "700"}, 0);
        EXPECT_TRUE(Contains(want.out, "4000")) << want.out;
        EXPECT_EQ(want.out, Run({"search", "--db", out, "Сообщение",
                                 "--contact", "700"},
                                0)
                                .out);
      } else {
        EXPECT_EQ(FilesUnder(alone), FilesUnder(out)) << format;
      }
    }
  }
}

// --- search ----------------------------------------------------------------

TEST_F(AccountTest, SearchFindsWordsPhrasesAndExpressions) {
  const struct {
    std::vector<std::string> query;
    std::string out;
  } kCases[] = {
      // Case folded, Cyrillic and Latin; whole words only.
      {{"привет"},
       "100 2008-03-05 12:00:00 in  [[Привет]]! Как дела?\n"
       "100 2008-03-05 12:01:00 out Всё хорошо. [[ПРИВЕТ]] всем!\n"
       "2 messages found in 1 contact\n"},
      {{"ПРИВЕТ", "всем"},
       "100 2008-03-05 12:01:00 out Всё хорошо. [[ПРИВЕТ]] [[всем]]!\n"
       "1 message found in 1 contact\n"},
      {{"при"}, "0 messages found in 0 contacts\n"},
      {{"\"как дела\""},
       "100 2008-03-05 12:00:00 in  Привет! [[Как дела]]?\n"
       "1 message found in 1 contact\n"},
      {{"\"дела как\""}, "0 messages found in 0 contacts\n"},
      {{"ЁЛКА"},
       "100 2008-03-05 12:02:00 in  [[Ёлка]] стоит, don't worry\n"
       "1 message found in 1 contact\n"},
      {{"елка"},  // ё is е, as people type it
       "100 2008-03-05 12:02:00 in  [[Ёлка]] стоит, don't worry\n"
       "1 message found in 1 contact\n"},
      {{"don't"},
       "100 2008-03-05 12:02:00 in  Ёлка стоит, [[don't]] worry\n"
       "1 message found in 1 contact\n"},
      {{"STAT*"},
       "200 2008-04-05 12:00:00 in  Meet me at the [[Station]]\n"
       "200 2008-04-06 12:00:00 out [[station]]? which [[station]]\n"
       "2 messages found in 1 contact\n"},
      {{"--regex", "wh[a-z]+|ст[а-я]{3}"},
       "100 2008-03-05 12:02:00 in  Ёлка [[стоит]], don't worry\n"
       "200 2008-04-06 12:00:00 out station? [[which]] station\n"
       "2 messages found in 2 contacts\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"search", account_, "--codepage", "1251"};
    args.insert(args.end(), c.query.begin(), c.query.end());
    // As grep: 1 when nothing is found.
    const ToolRun run = Run(args, c.out.find("0 messages") == 0 ? 1 : 0);
    EXPECT_EQ(c.out, run.out) << Describe(args, run);
    // What it passed over is named, apart from the results.
    EXPECT_EQ("tovalmere: " + account_ +
                  ": skipped 1 file not named by a contact number: "
                  "readme.txt\n"
                  "tovalmere: " +
                  account_ +
                  "300: skipped, protected history: its content cannot be "
                  "read\n",
              run.err)
        << Describe(args, run);
  }
}

TEST_F(AccountTest, SearchJsonGivesMatchesInCodePoints) {
  const std::vector<std::string> args = {
      "search", account_, "всем", "--codepage", "1251", "--format", "json"};
  const ToolRun run = Run(args, 0);
  const nlohmann::json hits = nlohmann::json::parse(run.out);
  ASSERT_EQ(1u, hits.size()) << run.out;
  EXPECT_EQ(100, hits[0]["contact"]);
  EXPECT_EQ("out", hits[0]["direction"]);
  EXPECT_EQ("Всё хорошо. ПРИВЕТ всем!", hits[0]["text"]);
  EXPECT_EQ(nlohmann::json::parse("[[19, 4]]"), hits[0]["matches"]);
}

// As grep: 0 something found, 1 nothing found, 2 an error; an error says
// so and gives no count of hits.
TEST_F(AccountTest, SearchExitsAsGrepDoes) {
  const std::string missing = dir_.path() + "missing";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // a part of it
  } kCases[] = {
      {{"search", account_, "привет", "--codepage", "1251"}, 0, ""},
      {{"search", account_, "nowhere", "--codepage", "1251"}, 1, ""},
      {{"search", account_, "--regex", "z{3}", "--format", "json"}, 1, ""},
      {{"search", missing, "x"}, 2, "no such folder"},
      {{"search", account_, "--regex", "(unclosed"}, 2, ""},
      {{"search", account_, "x", "--contact", "nobody"}, 2, ""},
#if TOVALMERE_HAVE_SQLITE
      {{"search", "--db", dir_.File("none.db"), "x"}, 2, "no such file"},
      // A FOLDER beside --db is no word of the query.
      {{"search", "--db", dir_.File("none.db"), account_, "привет"},
       2,
       account_ + " is a folder; with --db FILE give the query alone"},
#endif
  };
  for (const auto& c : kCases) {
    const ToolRun run = Run(c.args, c.status);
    EXPECT_TRUE(Contains(run.err, c.err)) << Describe(c.args, run);
    if (c.status == 2) {
      EXPECT_EQ("", run.out) << Describe(c.args, run);
    }
  }
#if TOVALMERE_HAVE_SQLITE
  const std::string db = dir_.File("h.db");
  Run({"export", account_, db, "--codepage", "1251"}, 0);
  Run({"search", "--db", db, "привет"}, 0);
  Run({"search", "--db", db, "nowhere"}, 1);
#endif
}

#ifndef _WIN32
// A reader that stops early (`| head -n 1`) ends the tool quietly, with the
// status of what it did.
TEST_F(AccountTest, AClosedPipeEndsQuietly) {
  // More output than a pipe holds, so that writes meet the closed end.
  std::vector<Message> many;
  for (int i = 0; i < 20000; ++i)
    many.push_back({500, kDay + i * kMinute, u"the same words every time"});
  test::WriteFile(account_ + "500", History(many));
  const struct {
    std::string command;
    std::string first;  // the line head shows
  } kCases[] = {
      {"search '" + account_ + "' words", "500 2008-03-05 12:00:00 in  the same [[words]] every time"},
      {"dump '" + account_ + "500'", "2008-03-05 12:00:00 in  500 [1/4] the same words every time"},
  };
  for (const auto& c : kCases) {
    // What it says with every line read, and with one.
    const std::string tool = std::string("'") + TOVALMERE_TOOL_PATH + "' ";
    const std::string all = dir_.File("all"), err = dir_.File("err");
    const ToolRun whole = test::RunProgram(
        "/bin/bash",
        {"--norc", "-c", tool + c.command + " 2>'" + all + "' >/dev/null"});
    EXPECT_EQ(0, whole.status) << c.command;
    const std::string line = tool + c.command + " 2>'" + err +
                             "' | head -n 1; echo \"status ${PIPESTATUS[0]}\"";
    const ToolRun run = test::RunProgram("/bin/bash", {"--norc", "-c", line});
    EXPECT_EQ(c.first + "\nstatus 0\n", run.out) << c.command << run.err;
    EXPECT_EQ(test::ReadFile(all), test::ReadFile(err)) << c.command;
  }
}
#endif

#ifndef _WIN32
// --open hands the page or folder to xdg-open as one argument, whatever is
// in its name; without an opener the export stands and a warning says so.
TEST_F(AccountTest, OpenShowsTheExportInTheSystemsOpener) {
  const std::string bin = dir_.SubDir("bin");
  const std::string opened = dir_.File("opened");
  test::WriteFile(bin + "xdg-open",
                  "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + opened + "'\n");
  ASSERT_EQ(0, ::chmod((bin + "xdg-open").c_str(), 0755));
  const std::string odd = dir_.path() + "it's $(x) out";
  const struct {
    std::string format;
    std::string out;
    std::string shown;
  } kCases[] = {
      {"html", odd, odd + "/index.html"},
      {"json", odd + "-json", odd + "-json"},
      {"sqlite", dir_.File("h.db"), dir_.path()},
  };
  for (const auto& c : kCases) {
    std::remove(opened.c_str());
    const std::vector<std::string> args = {"export",   account_, c.out,
                                           "--format", c.format, "--codepage",
                                           "1251",     "--open"};
    const ToolRun run = test::Tool(args, {{"PATH", bin + ":/usr/bin:/bin"}});
    EXPECT_EQ(0, run.status) << Describe(args, run);
    EXPECT_EQ("1|" + c.shown + "|", test::ReadFile(opened)) << c.format;
  }
  // No opener: a warning, and the export is made all the same.
  const std::vector<std::string> args = {"export", account_, dir_.File("o.db"),
                                         "--open"};
  const std::string empty = dir_.SubDir("empty");
  const ToolRun run = test::Tool(args, {{"PATH", empty}});
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_TRUE(Contains(run.err, "tovalmere: warning: " + dir_.path() +
                                    " was not opened: xdg-open is not "
                                    "installed"))
      << run.err;
  EXPECT_TRUE(test::FileExists(dir_.File("o.db")));
}
#endif

// --state auto is offered, in the help too, only where it is taken.
TEST_F(AccountTest, StateAutoIsOfferedOnlyWhereItIsTaken) {
  for (const char* command : {"dump", "check", "export"}) {
    const bool takes_auto = std::string(command) != "export";
    const ToolRun help = Run({command, "--help"}, 0);
    const size_t at = help.out.find("--state");
    ASSERT_NE(std::string::npos, at) << help.out;
    const std::string state_line =
        help.out.substr(at, help.out.find("\n  -", at + 1) - at);
    EXPECT_EQ(takes_auto, Contains(state_line, "auto")) << state_line;
  }
  const ToolRun run = Run(
      {"export", account_, dir_.File("h.db"), "--state", "auto"}, 2);
  EXPECT_TRUE(Contains(run.err, "a number from 0 to 255, not auto")) << run.err;
}

// --- stats -----------------------------------------------------------------

TEST_F(AccountTest, StatsCountPerContactAndMonth) {
  const ToolRun run = Run({"stats", account_}, 0);
  // What it passed over is named, apart from the counts.
  EXPECT_EQ("tovalmere: " + account_ +
                ": skipped 1 file not named by a contact number: "
                "readme.txt\n"
                "tovalmere: " +
                account_ +
                "300: skipped, protected history: its content cannot be "
                "read\n",
            run.err);
  EXPECT_EQ(
      "contact      month         in      out       bytes  first               "
      " last\n"
      "100          2008-03        2        1          64  2008-03-05 12:00:00 "
      " 2008-03-05 12:02:00\n"
      "100          all            2        1          64  2008-03-05 12:00:00 "
      " 2008-03-05 12:02:00\n"
      "200          2008-04        1        1          44  2008-04-05 12:00:00 "
      " 2008-04-06 12:00:00\n"
      "200          all            1        1          44  2008-04-05 12:00:00 "
      " 2008-04-06 12:00:00\n"
      "all          all            3        2         108  2008-03-05 12:00:00 "
      " 2008-04-06 12:00:00\n",
      run.out);

  const std::string svg = dir_.File("chart.svg");
  const ToolRun csv =
      Run({"stats", account_, "--format", "csv", "--svg", svg}, 0);
  EXPECT_EQ(
      "contact,month,in,out,bytes,first,last\n"
      "100,2008-03,2,1,64,2008-03-05 12:00:00,2008-03-05 12:02:00\n"
      "200,2008-04,1,1,44,2008-04-05 12:00:00,2008-04-06 12:00:00\n",
      csv.out);
  const std::string chart = test::ReadFile(svg);
  EXPECT_EQ(0u, chart.find("<svg xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_TRUE(Contains(chart, "<title>2008-03: 2 in, 1 out</title>")) << chart;
  EXPECT_TRUE(Contains(chart, "<title>2008-04: 1 in, 1 out</title>")) << chart;
  // Self-contained: nothing it would fetch or run.
  for (const char* outside : {"href", "<script", "<image", "url(", "@import"}) {
    EXPECT_FALSE(Contains(chart, outside)) << outside;
  }

  const nlohmann::json j = nlohmann::json::parse(
      Run({"stats", account_, "--format", "json"}, 0).out);
  EXPECT_EQ(2u, j["contacts"].size());
  EXPECT_EQ(3, j["total"]["in"]);
  EXPECT_EQ("2008-04", j["contacts"][1]["months"][0]["month"]);
}

// Histories counted at the same time are still told in the order of the
// contacts: rows and errors alike.
TEST(StatsTest, ManyHistoriesAreToldInContactOrder) {
  TempDir dir;
  const std::string account = dir.SubDir("account");
  std::string rows = "contact,month,in,out,bytes,first,last\n";
  std::vector<std::string> unreadable;
  for (int k = 0; k < 30; ++k) {
    const std::string name = std::to_string(1000 + k);
#ifndef _WIN32
    if (k == 4 || k == 13 || k == 29) {
      // A history that cannot be opened.
      std::filesystem::create_symlink(
          std::filesystem::u8path(dir.path() + "nowhere"),
          std::filesystem::u8path(account + name));
      unreadable.push_back(account + name + ": cannot be read");
      continue;
    }
#endif
    const int n = k % 4 + 1;
    const double start = kDay + 40 * k;
    std::vector<Message> messages;
    for (int j = 0; j < n; ++j)
      messages.push_back({j % 2 ? kOwner : 1000 + k, start + j * kMinute,
                          u"hello"});
    test::WriteFile(account + name, History(messages));
    std::string first, last;
    ASSERT_TRUE(FormatOleDate(start, &first));
    ASSERT_TRUE(FormatOleDate(start + (n - 1) * kMinute, &last));
    rows += name + "," + first.substr(0, 7) + "," + std::to_string((n + 1) / 2) +
            "," + std::to_string(n / 2) + "," + std::to_string(5 * n) + "," +
            first + "," + last + "\n";
  }
  const ToolRun run = Tool({"stats", account, "--format", "csv"});
  EXPECT_EQ(unreadable.empty() ? 0 : 1, run.status) << run.err;
  EXPECT_EQ(rows, run.out);
  size_t at = 0;
  for (const std::string& said : unreadable) {
    at = run.err.find(said, at);
    ASSERT_NE(std::string::npos, at) << said << " in\n" << run.err;
  }
  EXPECT_EQ(unreadable.size(),
            static_cast<size_t>(std::count(run.err.begin(), run.err.end(), '\n')))
      << run.err;
}

// --- SQLite and the charset detector ----------------------------------------

#if TOVALMERE_HAVE_SQLITE

#ifdef _WIN32
// The statements of sql run one by one, their rows written as sqlite3
// -batch writes them: columns joined by '|', NULL as nothing.
ToolRun RunSql(const std::string& db, const std::string& sql) {
  ToolRun run;
  sqlite3* h = nullptr;
  int rc = sqlite3_open_v2(db.c_str(), &h,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  const char* rest = sql.c_str();
  while (rc == SQLITE_OK && *rest != '\0') {
    sqlite3_stmt* q = nullptr;
    rc = sqlite3_prepare_v2(h, rest, -1, &q, &rest);
    if (rc != SQLITE_OK || q == nullptr) break;  // an error, or only spaces
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(q); ++i) {
        if (i > 0) run.out += '|';
        const unsigned char* text = sqlite3_column_text(q, i);
        if (text != nullptr) run.out += reinterpret_cast<const char*>(text);
      }
      run.out += '\n';
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(q);
  }
  if (rc != SQLITE_OK) run.err = sqlite3_errmsg(h);
  sqlite3_close(h);
  run.status = rc == SQLITE_OK ? 0 : 1;
  return run;
}
#else
ToolRun RunSql(const std::string& db, const std::string& sql) {
  return test::RunProgram(TOVALMERE_SQLITE3_PATH, {"-batch", db, sql});
}
#endif

ToolRun Sql(const std::string& db, const std::string& sql) {
  const ToolRun run = RunSql(db, sql);
  EXPECT_EQ(0, run.status) << sql << "\n" << run.err;
  return run;
}

constexpr char kFound[] =
    "SELECT m.contact, m.offset FROM messages_fts JOIN messages m ON m.id = "
    "messages_fts.rowid "
    "WHERE messages_fts MATCH ";

TEST_F(AccountTest, SqliteExportReadsBackInSqlite3) {
  const std::string db = dir_.File("history.db");
  Run({"export", account_, db, "--codepage", "1251"}, 0);
  EXPECT_EQ(std::vector<std::string>({"account", "history.db"}), dir_.Names());
  EXPECT_EQ("contacts\nmessages\nmessages_fts\ntovalmere_meta\n",
            Sql(db,
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                "NOT LIKE "
                "'messages_fts_%' ORDER BY name")
                .out);
  EXPECT_EQ(
      "tovalmere export|3\n",
      Sql(db,
          "SELECT a.value, b.value FROM tovalmere_meta a, tovalmere_meta b "
          "WHERE a.key = 'format' AND b.key = 'schema'")
          .out);
  EXPECT_EQ(
      "100|event|2008-03-05 12:00:00|39512.5||in|100|4|Привет! Как "
      "дела?|100|0|54\n"
      "100|event|2008-03-05 12:01:00|39512.5006944444||out|987654|4|Всё "
      "хорошо. ПРИВЕТ всем!|100|54|61\n"
      "100|event|2008-03-05 12:02:00|39512.5013888889||in|100|4|Ёлка стоит, "
      "don't worry|100|115|60\n"
      "200|event|2008-04-05 12:00:00|39543.5||in|200|4|Meet me at the "
      "Station|200|0|59\n"
      "200|damaged||||||||200|59|3\n"
      "200|event|2008-04-06 12:00:00|39544.5||out|987654|4|station? which "
      "station|200|62|59\n"
      "200|cut_short|2008-04-14 12:00:00|39552.5||in|200|4|Unfi|200|121|41\n",
      Sql(db,
          "SELECT contact, type, time, round(time_value, 10), fitted_time, "
          "direction, "
          "sender, msg_type, text, file, offset, length FROM messages ORDER BY "
          "id")
          .out);
  EXPECT_EQ("100|100|2|1|0|0|987654\n200|200|1|1|3|1|987654\n",
            Sql(db,
                "SELECT file, contact, incoming, outgoing, damaged_bytes, "
                "cut_short, owner "
                "FROM contacts ORDER BY file")
                .out);
  // The index holds the words folded (messages.words), so a query of the
  // plain program is written folded too, and finds whole words only.
  EXPECT_EQ("100|0\n100|54\n",
            Sql(db, std::string(kFound) + "'привет' ORDER BY m.id").out);
  EXPECT_EQ("100|115\n",
            Sql(db, std::string(kFound) + "'елка' ORDER BY m.id").out);
  EXPECT_EQ("", Sql(db, std::string(kFound) + "'ПРИВЕТ' ORDER BY m.id").out);
  EXPECT_EQ("елка стоит don t worry\n",
            Sql(db, "SELECT words FROM messages WHERE offset = 115").out);
  EXPECT_EQ("", Sql(db, std::string(kFound) + "'при' ORDER BY m.id").out);
}

TEST_F(AccountTest, SqliteExportAgainBringsTheDatabaseUpToDate) {
  const std::string db = dir_.File("history.db");
  Run({"export", account_, db, "--codepage", "1251"}, 0);
  Run({"add", account_ + "100", "--from", "100", "--time", "2008-03-06 09:00",
       "--text", "Новогодняя ёлка", "--codepage", "1251"},
      0);
  for (int round = 0; round < 2; ++round) {
    Run({"export", account_, db, "--codepage", "1251"}, 0);
    EXPECT_EQ(
        "8|0\n",
        Sql(db,
            "SELECT count(*), count(*) - count(DISTINCT file || ':' || offset) "
            "FROM messages")
            .out);
    EXPECT_EQ("100|4\n200|2\n",
              Sql(db, "SELECT file, messages FROM contacts ORDER BY file").out);
    EXPECT_EQ("100|115\n100|175\n",
              Sql(db, std::string(kFound) + "'елка' ORDER BY m.offset").out);
    // The index holds the new rows and has forgotten the old ones.
    Sql(db,
        "INSERT INTO messages_fts(messages_fts, rank) "
        "VALUES('integrity-check', 1)");
    EXPECT_EQ(
        "4\n",
        Sql(db,
            std::string("SELECT count(*) FROM messages_fts WHERE messages_fts "
                        "MATCH 'привет OR елка'"))
            .out);
  }
  // Search through the index finds what the scan finds.
  for (const std::vector<std::string>& q :
       {std::vector<std::string>{"ёлка"},
        {"ПРИВЕТ", "всем"},
        {"\"как дела\""},
        {"stat*"},
        {"--regex", "wh[a-z]+|ст[а-я]{3}"}}) {
    std::vector<std::string> scan = {"search", account_, "--codepage", "1251"};
    std::vector<std::string> indexed = {"search", "--db", db};
    scan.insert(scan.end(), q.begin(), q.end());
    indexed.insert(indexed.end(), q.begin(), q.end());
    const ToolRun a = Run(scan, 0), b = Run(indexed, 0);
    EXPECT_EQ(a.out, b.out) << Describe(indexed, b);
    EXPECT_NE(0u, a.out.find("0 messages")) << Describe(scan, a);
  }
}

// SQLite and the file layer both take names in UTF-8: a name outside ASCII
// must be the same file to both, or the finished database would not be put
// in its place.
TEST_F(AccountTest, SqliteExportTakesTheNamesPeopleType) {
  dir_.SubDir("sub");
  test::WriteFile(dir_.File("empty.db"), "");
  const struct {
    std::string out;
    std::string file;  // the database's file, as the tests name files
  } kCases[] = {
      {dir_.File("Verläufe.db"), ""},
      {dir_.path() + "sub/h.db", dir_.File("sub") + test::Sep() + "h.db"},
      {dir_.File("empty.db"), dir_.File("empty.db")},  // replaced when done
  };
  for (const auto& c : kCases) {
    Run({"export", account_, c.out, "--codepage", "1251"}, 0);
    const ToolRun found = Run({"search", "--db", c.out, "ёлка"}, 0);
    EXPECT_TRUE(Contains(found.out, "1 message found in 1 contact"))
        << Describe({"search", "--db", c.out}, found);
    if (!c.file.empty()) {
      EXPECT_EQ("1\n", Sql(c.file,
                           "SELECT count(*) FROM messages WHERE "
                           "text LIKE 'Ёлка%'")
                           .out);
    }
    const ToolRun again =
        Run({"export", account_, c.out, "--codepage", "1251"}, 0);
    EXPECT_TRUE(Contains(again.out, "2 contacts exported")) << again.out;
  }
  // Nothing left beside them: no .tmp, no .index.tmp.
  EXPECT_EQ(4u, dir_.Names().size());
  for (const std::string& name : dir_.Names()) {
    EXPECT_FALSE(Contains(name, ".tmp")) << name;
  }
  EXPECT_EQ(std::vector<std::string>({"h.db"}),
            test::NamesIn(dir_.File("sub")));
}

// Folders and histories named in scripts the ANSI code page cannot hold
// (1252 under the tests' Wine) are merged, exported and searched.
TEST_F(AccountTest, NamesInAnyScriptAreReached) {
  namespace fs = std::filesystem;
  auto exists = [](const std::string& utf8) {
    return fs::exists(fs::u8path(utf8));
  };
  const std::string sep(1, test::Sep());
  for (const std::string name : {"Пётр", "Σοφία", "李明"}) {
    SCOPED_TRACE(name);
    const std::string from = dir_.path() + name + " старый" + sep;
    const std::string to = dir_.path() + name + " νέος" + sep;
    ASSERT_TRUE(fs::create_directory(fs::u8path(from)));
    ASSERT_TRUE(fs::create_directory(fs::u8path(to)));
    const std::vector<std::vector<std::string>> adds = {
        {from + "100", "--time", "2008-03-05 12:00", "--text", "ёлка"},
        {to + "100", "--time", "2008-03-05 12:01", "--text", "ещё"},
        {to + name, "--time", "2008-03-05 12:02", "--text", "ёлка в файле"},
    };
    for (const std::vector<std::string>& add : adds) {
      std::vector<std::string> args = {"add", add[0], "--from", "100"};
      args.insert(args.end(), add.begin() + 1, add.end());
      args.insert(args.end(), {"--codepage", "1251"});
      Run(args, 0);
      EXPECT_TRUE(exists(add[0])) << add[0];
    }

    EXPECT_EQ(
        "100 - add messages: 1; filtered messages: 0\n"
        "contacts: 0 copied, 1 merged, 0 identical, 0 protected, 0 failed; "
        "messages: 1 added, 0 filtered\n",
        Run({"merge", from, to}, 0).out);
    EXPECT_EQ(
        "2008-03-05 12:00:00 in  100 [1/4] ёлка\n"
        "2008-03-05 12:01:00 in  100 [1/4] ещё\n",
        Run({"dump", to + "100", "--codepage", "1251"}, 0).out);
    // A name that is no number names no contact: no direction is told.
    EXPECT_EQ("2008-03-05 12:02:00 ?   100 [1/4] ёлка в файле\n",
              Run({"dump", to + name, "--codepage", "1251"}, 0).out);

    const std::string db = dir_.path() + name + ".db";
    EXPECT_TRUE(Contains(Run({"export", to, db, "--codepage", "1251"}, 0).out,
                         "1 contact exported (2 messages"));
    EXPECT_TRUE(exists(db));
    const std::string json = dir_.path() + name + " json";
    Run({"export", to, json, "--format", "json", "--codepage", "1251"}, 0);
    EXPECT_TRUE(exists(json + sep + "100.json"));
    for (const std::vector<std::string>& search :
         {std::vector<std::string>{"search", "--db", db, "ёлка"},
          {"search", to, "ёлка", "--codepage", "1251"}}) {
      EXPECT_EQ(
          "100 2008-03-05 12:00:00 in  [[ёлка]]\n"
          "1 message found in 1 contact\n",
          Run(search, 0).out)
          << Describe(search, Tool(search));
    }
  }
}

TEST_F(AccountTest, SqliteExportLeavesOtherFilesUntouched) {
  const std::string foreign = dir_.File("other.db");
  Sql(foreign, "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
  const std::string newer = dir_.File("newer.db");
  Run({"export", account_, newer, "--codepage", "1251"}, 0);
  Sql(newer, "UPDATE tovalmere_meta SET value = '99' WHERE key = 'schema'");
  const std::string text = dir_.File("notes.txt");
  test::WriteFile(text, "some notes");
  const struct {
    std::string out;
    std::string err;
  } kCases[] = {
      {foreign, "is not a database of a tovalmere export"},
      {newer, "is a tovalmere export of schema 99"},
      {text, "is not a database of a tovalmere export"},
      {account_, "is a folder"},
  };
  for (const auto& c : kCases) {
    const std::string before = c.out == account_ ? "" : test::ReadFile(c.out);
    const std::vector<std::string> args = {"export", account_, c.out,
                                           "--codepage", "1251"};
    const ToolRun run = Run(args, 1);
    EXPECT_TRUE(Contains(run.err, c.err)) << Describe(args, run);
    if (c.out != account_) {
      EXPECT_EQ(before, test::ReadFile(c.out)) << c.out;
    }
    EXPECT_FALSE(test::FileExists(c.out + ".tmp"));
    // An error, not "nothing found": 2, and no count of hits.
    const ToolRun search = Run({"search", "--db", c.out, "x"}, 2);
    EXPECT_TRUE(Contains(search.err, c.err)) << search.err;
    EXPECT_EQ("", search.out);
  }
}

TEST_F(AccountTest, CodePageAutoTellsTheCodePageFromTheTexts) {
  const std::string polish = dir_.File("500");
  test::WriteFile(
      polish, History({{500, kDay, u"Dzień dobry, jak się masz?", 1250},
                       {kOwner, kDay + kMinute,
                        u"Wszystko w porządku, dziękuję.", 1250},
                       {500, kDay + 2 * kMinute, u"Zażółć gęślą jaźń", 1250}}));
  ToolRun run = Run({"dump", polish, "--codepage", "auto"}, 0);
  EXPECT_TRUE(Contains(
      run.err,
      ": code page 1250 (the detector says WINDOWS-1250; 3 of 3 parts"))
      << run.err;
  EXPECT_TRUE(Contains(run.out, "Zażółć gęślą jaźń")) << run.out;
  run = Run({"search", account_, "привет", "--codepage", "auto"}, 0);
  EXPECT_TRUE(Contains(run.err, "code page 1251")) << run.err;
  EXPECT_TRUE(Contains(run.out, "2 messages found")) << run.out;
  const std::string ascii = dir_.File("600");
  test::WriteFile(ascii, History({{600, kDay, u"plain words"}}));
  run = Run({"dump", ascii, "--codepage", "auto"}, 0);
  EXPECT_TRUE(
      Contains(run.err, "plain ASCII, which every code page reads alike"))
      << run.err;
}

#ifndef _WIN32
// Windows has no locale variables: the ANSI code page is the system's.
TEST_F(AccountTest, ALocaleWithoutALanguageIsSaidToBeAGuess) {
  const std::string h = account_ + "100";
  ToolRun run = Tool({"dump", h},
                     {{"LC_ALL", "C.UTF-8"}, {"LC_CTYPE", ""}, {"LANG", ""}});
  EXPECT_EQ(0, run.status);
  EXPECT_TRUE(
      Contains(run.err,
               "the locale (C.UTF-8) names no language: texts are read as code "
               "page 1252, a guess"))
      << run.err;
  run = Tool({"dump", h}, {{"LC_ALL", "ru_RU.UTF-8"}});
  EXPECT_EQ("", run.err);
  EXPECT_TRUE(Contains(run.out, "Привет! Как дела?")) << run.out;
  run = Tool({"dump", h, "--codepage", "1251"}, {{"LC_ALL", "C"}});
  EXPECT_EQ("", run.err);
}

// A disk that fills up: the output goes to a file system of 96 KiB of its
// own (a tmpfs mounted in a mount namespace of the test's own, where the
// machine lets it), and what is left there is listed before it goes away.
ToolRun OnSmallDisk(const std::string& folder,
                    const std::vector<std::string>& tool_args) {
  std::vector<std::string> args = {
      "-m",
      "--propagation",
      "private",
      "sh",
      "-c",
      "mount -t tmpfs -o size=96k tovalmere \"$1\" || exit 99; d=$1; shift; "
      "\"$@\"; rc=$?; "
      "echo \"left:$(ls -A \"$d\" | tr '\\n' ' ')\"; exit $rc",
      "sh",
      folder,
      TOVALMERE_TOOL_PATH};
  args.insert(args.end(), tool_args.begin(), tool_args.end());
  return test::RunProgram("/usr/bin/unshare", args,
                          {{"LC_ALL", "en_US.UTF-8"}});
}

TEST_F(AccountTest, AFullDiskLeavesNothingHalfWritten) {
  std::vector<Message> many;
  for (int i = 0; i < 3000; ++i) {
    many.push_back({i % 2 ? kOwner : 700, kDay + i * kMinute,
                    u"Сообщение, и ещё слова", 1251});
  }
  test::WriteFile(account_ + "700", History(many));
  const std::string small = dir_.SubDir("small");
  ToolRun run = OnSmallDisk(
      small, {"export", account_, small + "full.db", "--codepage", "1251"});
  if (run.status == 99 || (run.status == 1 && Contains(run.err, "unshare"))) {
    GTEST_SKIP() << "no mount namespace here: " << run.err;
  }
  EXPECT_EQ(1, run.status) << run.err;
  EXPECT_TRUE(Contains(run.err, "the disk is full")) << run.err;
  EXPECT_TRUE(Contains(run.err, "nothing half-written is left")) << run.err;
  EXPECT_EQ("left:\n", run.out.substr(run.out.find("left:")));

  run = OnSmallDisk(small, {"export", account_, small + "json", "--format",
                            "json", "--codepage", "1251"});
  EXPECT_EQ(1, run.status) << run.err;
  EXPECT_TRUE(Contains(run.err, "the disk is full")) << run.err;
  // The folder is made whole beside OUT first: a first export that fails
  // leaves no OUT at all.
  EXPECT_EQ("left:\n", run.out.substr(run.out.find("left:")));
}
#endif  // !_WIN32

#else

TEST_F(AccountTest, WhatThisBuildLacksSaysSo) {
  ToolRun run = Run({"export", account_, dir_.File("h.db")}, 1);
  EXPECT_TRUE(
      Contains(run.err, "export to SQLite is not available in this build"))
      << run.err;
  run = Run({"search", "--db", dir_.File("h.db"), "x"}, 2);
  EXPECT_TRUE(Contains(run.err, "not available in this build")) << run.err;
  run = Run({"dump", account_ + "100", "--codepage", "auto"}, 2);
  EXPECT_TRUE(
      Contains(run.err, "--codepage auto is not available in this build"))
      << run.err;
  EXPECT_FALSE(test::FileExists(dir_.File("h.db")));
}

#endif  // TOVALMERE_HAVE_SQLITE

// --- private stays private -------------------------------------------------

// An export of an account with a private history gives group and others
// nothing that history denies them, in every format; renum into a new
// number makes the new history as private as the one it comes from.
TEST_F(AccountTest, PrivateHistoriesMakePrivateFiles) {
  if (test::IsWindowsBuild()) {
    GTEST_SKIP() << "Windows files take their folder's access rules";
  }
  namespace fsys = std::filesystem;
  const auto kPrivate = fsys::perms::owner_read | fsys::perms::owner_write;
  const auto kOthers = fsys::perms::group_all | fsys::perms::others_all;
  fsys::permissions(account_ + "200", kPrivate);
  std::vector<std::pair<std::string, std::string>> outs = {
      {"json", dir_.path() + "json"},
      {"csv", dir_.path() + "csv"},
      {"txt", dir_.path() + "txt"}};
#ifdef TOVALMERE_HAVE_SQLITE
  outs.push_back({"sqlite", dir_.path() + "h.db"});
#endif
  for (const auto& [format, out] : outs) {
    SCOPED_TRACE(format);
    // Twice: made anew, then brought up to date over an earlier export
    // that everyone could read.
    for (int run = 0; run < 2; ++run) {
      Run({"export", account_, out, "--format", format, "--codepage", "1251"},
          0);
      std::vector<fsys::path> files = {out};
      if (fsys::is_directory(out)) {
        files.clear();
        for (const auto& e : fsys::directory_iterator(out)) {
          files.push_back(e.path());
        }
      }
      ASSERT_FALSE(files.empty());
      for (const fsys::path& f : files) {
        EXPECT_EQ(fsys::perms::none, fsys::status(f).permissions() & kOthers)
            << f;
        fsys::permissions(f, fsys::perms::group_read | fsys::perms::others_read,
                          fsys::perm_options::add);
      }
    }
  }
  fsys::permissions(account_ + "100", kPrivate);
  Run({"renum", account_ + "100", account_ + "555"}, 0);
  EXPECT_EQ(kPrivate, fsys::status(account_ + "555").permissions());
}

}  // namespace
}  // namespace tovalmere
