// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Runs the built tovalmere executable as a process, as people and scripts
// do, and looks at its standard output, standard error and exit status. In
// the Windows build this is tovalmere.exe, run under Wine.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "codepage/codepage.h"
#include "gtest/gtest.h"
#include "history/scramble.h"
#include "testing/jimm_test_util.h"
#include "testing/test_util.h"
#include "testing/tool_runner.h"

namespace tovalmere {
namespace {

using test::Contains;
using test::Describe;
using test::History;
using test::MakeRecord;
using test::Message;
using test::TempDir;
using test::Tool;
using test::ToolRun;

constexpr double kDay = 39512.5;  // 2008-03-05 12:00
constexpr double kMinute = 1.0 / 1440;
constexpr int32_t kContact = 123;
constexpr int32_t kOwner = 987654;

class ToolTest : public ::testing::Test {
 protected:
  // Writes a history named by the contact into the test's folder.
  std::string WriteHistory(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    test::WriteFile(path, bytes);
    return path;
  }

  TempDir dir_;
};

TEST_F(ToolTest, HelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> mentions;
  } cases[] = {
      {{"--help"},
       {"merge", "dump", "check", "add", "sort", "renum", "jimm",
        "Exit status"}},
      {{"merge", "--help"}, {"SOURCE", "TARGET"}},
      {{"add", "--help"},
       {"HISTORY", "--from", "--time", "--text", "--class", "--codepage"}},
      {{"sort", "--help"}, {"HISTORY"}},
      {{"renum", "--help"}, {"FILE_A", "FILE_B"}},
      {{"jimm", "--help"}, {"FOLDER", "--owner", "--codepage"}},
      {{"dump", "--help"}, {"HISTORY", "--format", "--codepage", "--state"}},
      {{"check", "--help"}, {"HISTORY", "--codepage", "--state"}},
      {{"--version"}, {"tovalmere 0."}},
  };
  for (const Case& c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(0, run.status) << Describe(c.args, run);
    for (const std::string& m : c.mentions) {
      EXPECT_TRUE(Contains(run.out, m)) << m << "\n" << Describe(c.args, run);
    }
    EXPECT_EQ("", run.err) << Describe(c.args, run);
  }
}

TEST_F(ToolTest, BadUsageExitsWithTwo) {
  const std::string h = WriteHistory("123", History({{kContact, kDay, u"hi"}}));
  const std::vector<std::string> kBad[] = {
      {},
      {"frobnicate"},
      {"dump"},
      {"dump", h, "extra"},
      {"dump", "--format", "xml", h},
      {"dump", "--state", "256", h},
      {"dump", "--state", "-1", h},
      {"dump", "--state", "often", h},
      {"dump", "--state", "0x100", h},
      {"dump", "--state", "0x 5", h},
      {"dump", "--codepage", "437", h},
      {"dump", "--codepage", "65001", h},
      {"check"},
      {"check", "--nope", h},
  };
  for (const auto& args : kBad) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(2, run.status) << Describe(args, run);
    EXPECT_EQ("", run.out) << Describe(args, run);
    EXPECT_EQ(0u, run.err.find("tovalmere: ")) << Describe(args, run);
  }
}

TEST_F(ToolTest, DumpShowsEventsReadably) {
  const std::string h = WriteHistory(
      "123", History({{kContact, kDay, u"Hello, world", 1251},
                      {kOwner, kDay + kMinute, u"Привет, как дела?", 1251},
                      {kContact, kDay + 2 * kMinute, u"two\r\nlines", 1251}}));
  const std::vector<std::string> args = {"dump", "--codepage", "1251", h};
  const ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(
      "2008-03-05 12:00:00 in  123 [1/4] Hello, world\n"
      "2008-03-05 12:01:00 out 987654 [1/4] Привет, как дела?\n"
      "2008-03-05 12:02:00 in  123 [1/4] two\n"
      "    lines\n",
      run.out)
      << Describe(args, run);
  EXPECT_EQ("", run.err);
}

// A history with damage between its events and a record cut short at its
// end, shown in each of the three forms.
class DamagedDumpTest : public ToolTest {
 protected:
  void SetUp() override {
    first_ =
        test::RecordBytes(MakeRecord({kContact, kDay, u"first, \"quoted\""}));
    // Times that are exact in binary, so that time_value reads plainly.
    second_ = test::RecordBytes(MakeRecord({kOwner, kDay + 0.25, u"second"}));
    const std::string cut =
        test::RecordBytes(MakeRecord({kContact, kDay + 0.5, u"Unfinished"}));
    tail_ = cut.substr(0, 37 + 5);
    path_ =
        WriteHistory("123", first_ + "\x01\x02\x03\x04\x05" + second_ + tail_);
  }

  ToolRun Dump(const std::string& format) {
    args_ = {"dump", "--codepage", "1252", "--format", format, path_};
    ToolRun run = Tool(args_);
    EXPECT_EQ(0, run.status) << Describe(args_, run);
    EXPECT_EQ("", run.err) << Describe(args_, run);
    return run;
  }

  int64_t damage_at() const { return static_cast<int64_t>(first_.size()); }
  int64_t second_at() const { return damage_at() + 5; }
  int64_t tail_at() const {
    return second_at() + static_cast<int64_t>(second_.size());
  }

  std::string first_, second_, tail_, path_;
  std::vector<std::string> args_;
};

TEST_F(DamagedDumpTest, Text) {
  const ToolRun run = Dump("text");
  EXPECT_EQ(
      "2008-03-05 12:00:00 in  123 [1/4] first, \"quoted\"\n"
      "--- 5 damaged bytes at offset " +
          std::to_string(damage_at()) +
          ", no record there ---\n"
          "2008-03-05 18:00:00 out 987654 [1/4] second\n"
          "--- record at offset " +
          std::to_string(tail_at()) +
          " cut short by the end of the file: 42 of 47 bytes ---\n"
          "2008-03-06 00:00:00 in  123 [1/4] Unfin\n",
      run.out)
      << Describe(args_, run);
}

TEST_F(DamagedDumpTest, JsonParsesBackWithStableFields) {
  const ToolRun run = Dump("json");
  // Kept in the order written: field order is part of the form.
  nlohmann::ordered_json records;
  ASSERT_NO_THROW(records = nlohmann::ordered_json::parse(run.out))
      << Describe(args_, run);
  ASSERT_TRUE(records.is_array());
  ASSERT_EQ(4u, records.size()) << run.out;
  const std::vector<std::string> kFields = {
      "type",      "offset", "length", "time",     "time_value",  "fitted_time",
      "direction", "sender", "class",  "msg_type", "text_length", "text"};
  for (const auto& r : records) {
    std::vector<std::string> keys;
    for (auto it = r.begin(); it != r.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(kFields, keys) << r.dump();
  }
  EXPECT_EQ("event", records[0]["type"]);
  EXPECT_EQ(0, records[0]["offset"]);
  EXPECT_EQ("2008-03-05 12:00:00", records[0]["time"]);
  EXPECT_EQ(kDay, records[0]["time_value"].get<double>());
  EXPECT_EQ("in", records[0]["direction"]);
  EXPECT_EQ(kContact, records[0]["sender"]);
  EXPECT_EQ(1, records[0]["class"]);
  EXPECT_EQ(4, records[0]["msg_type"]);
  EXPECT_EQ("first, \"quoted\"", records[0]["text"]);
  EXPECT_TRUE(records[0]["fitted_time"].is_null());

  EXPECT_EQ("damaged", records[1]["type"]);
  EXPECT_EQ(damage_at(), records[1]["offset"]);
  EXPECT_EQ(5, records[1]["length"]);
  EXPECT_TRUE(records[1]["text"].is_null());
  EXPECT_TRUE(records[1]["time"].is_null());

  EXPECT_EQ("event", records[2]["type"]);
  EXPECT_EQ(second_at(), records[2]["offset"]);
  EXPECT_EQ("out", records[2]["direction"]);
  EXPECT_EQ("second", records[2]["text"]);

  EXPECT_EQ("cut_short", records[3]["type"]);
  EXPECT_EQ(tail_at(), records[3]["offset"]);
  EXPECT_EQ(42, records[3]["length"]);
  EXPECT_EQ(10, records[3]["text_length"]);
  EXPECT_EQ("Unfin", records[3]["text"]);
}

TEST_F(DamagedDumpTest, Csv) {
  const ToolRun run = Dump("csv");
  EXPECT_EQ(
      "type,offset,length,time,time_value,fitted_time,direction,sender,class,"
      "msg_type,"
      "text_length,text\n"
      "event,0,52,2008-03-05 12:00:00,39512.5,,in,123,1,4,15,\"first, "
      "\"\"quoted\"\"\"\n"
      "damaged," +
          std::to_string(damage_at()) +
          ",5,,,,,,,,,\n"
          "event," +
          std::to_string(second_at()) +
          ",43,2008-03-05 18:00:00,39512.75,,out,987654,1,4,6,second\n"
          "cut_short," +
          std::to_string(tail_at()) +
          ",42,2008-03-06 00:00:00,39513.0,,in,123,1,4,10,Unfin\n",
      run.out)
      << Describe(args_, run);
}

TEST_F(ToolTest, FilesThatCannotBeReadAreNamed) {
  const std::string missing = dir_.File("404");
  const std::string folder = dir_.SubDir("555");
  const std::string folder_arg = folder.substr(0, folder.size() - 1);
  const std::string not_history = WriteHistory("77", "this is no history file");
  const std::string short_file = WriteHistory("78", "\xFF\xFF");
  const std::string is_protected =
      WriteHistory("79", test::Le32(-3) + "secret");
  const struct {
    std::string path;
    std::string why;
  } kCases[] = {
      {missing, "no such file"},           {folder_arg, "is a folder"},
      {not_history, "not a history file"}, {short_file, "not a history file"},
      {is_protected, "protected history"},
  };
  for (const auto& c : kCases) {
    const std::vector<std::string> args = {"dump", c.path};
    const ToolRun run = Tool(args);
    EXPECT_EQ(1, run.status) << Describe(args, run);
    EXPECT_EQ("", run.out) << Describe(args, run);
    EXPECT_EQ(0u, run.err.find("tovalmere: " + c.path + ": " + c.why))
        << Describe(args, run);
  }
}

TEST_F(ToolTest, CheckReportsWhatItFinds) {
  const std::string good =
      WriteHistory("123", History({{kContact, kDay, u"a"},
                                   {kOwner, kDay + kMinute, u"b"},
                                   {kContact, kDay + 2 * kMinute, u"c"}}));
  const std::vector<std::string> args = {"check", good};
  const ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(good +
                "\n"
                "  kind:          ordinary history\n"
                "  events:        3\n"
                "  owner:         987654\n"
                "  first time:    2008-03-05 12:00:00\n"
                "  last time:     2008-03-05 12:02:00\n"
                "  order breaks:  0\n"
                "  damaged:       0 bytes in 0 stretches\n"
                "  tail:          complete\n"
                "  result:        ok\n",
            run.out)
      << Describe(args, run);
  EXPECT_EQ("", run.err);
}

TEST_F(ToolTest, CheckFailsOnAnyFileWithAProblem) {
  const std::string good = WriteHistory("1", History({{1, kDay, u"fine"}}));
  const std::string unordered = WriteHistory("2", History({{2, kDay, u"a"},
                                                           {2, kDay - 1, u"b"},
                                                           {2, kDay + 1, u"c"},
                                                           {2, kDay, u"d"}}));
  const std::string damaged = WriteHistory(
      "3", History({{3, kDay, u"a"}}) + "junk" + History({{3, kDay, u"b"}}) +
               "\xFF\xFF\xFF\xFF\x01");
  const std::string protected_file = WriteHistory("4", test::Le32(-3));
  const std::string not_history = WriteHistory("5", "plain text");
  const std::string missing = dir_.File("6");

  const struct {
    std::string path;
    int status;
    std::vector<std::string> lines;
  } kCases[] = {
      {good,
       0,
       {"  result:        ok\n",
        "  owner:         none (no outgoing event)\n"}},
      {unordered,
       1,
       {"  order breaks:  2\n",
        "  result:        problem: out of time order\n"}},
      {damaged,
       1,
       {"  events:        2\n", "  damaged:       4 bytes in 1 stretch\n",
        "  tail:          cut short: record at offset " +
            std::to_string(2 * 38 + 4) +
            " has 5 of 37 (of the fixed part) bytes\n",
        "  result:        problem: damaged, cut short\n"}},
      {protected_file,
       0,
       {"  kind:          protected history", "  result:        ok\n"}},
      {not_history,
       1,
       {"  kind:          not a history file", "  result:        problem"}},
  };
  for (const auto& c : kCases) {
    const std::vector<std::string> args = {"check", c.path};
    const ToolRun run = Tool(args);
    EXPECT_EQ(c.status, run.status) << Describe(args, run);
    EXPECT_EQ(0u, run.out.find(c.path + "\n")) << Describe(args, run);
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(Contains(run.out, line)) << line << "\n"
                                           << Describe(args, run);
    }
  }

  // All at once: every file is reported, the missing one on standard error,
  // and the status tells that not all is well.
  const std::vector<std::string> args = {"check", good, missing, unordered};
  const ToolRun run = Tool(args);
  EXPECT_EQ(1, run.status) << Describe(args, run);
  EXPECT_TRUE(Contains(run.out, good + "\n")) << Describe(args, run);
  EXPECT_TRUE(Contains(run.out, unordered + "\n")) << Describe(args, run);
  EXPECT_EQ("tovalmere: " + missing + ": no such file\n", run.err);
  EXPECT_EQ(0, Tool({"check", good, good}).status);
}

TEST_F(ToolTest, MergeFoldsOneAccountFolderIntoAnother) {
  const std::string old_folder = dir_.SubDir("old");
  const std::string new_folder = dir_.SubDir("new");
  test::WriteFile(
      old_folder + "300003",
      History({{300003, kDay, u"Hi"},
               {kOwner, kDay + kMinute, u"Hello!"},
               {300003, kDay + 3 * kMinute, u"Only in the old one"}}));
  test::WriteFile(old_folder + "400004",
                  History({{400004, kDay, u"Привет", 1251}}));
  test::WriteFile(
      new_folder + "300003",
      History({{300003, kDay, u"Hi"},
               {kOwner, kDay + kMinute, u"Hello!"},
               {300003, kDay + 2 * kMinute, u"Only in the new folder"}}));
  const std::string target_only = History({{500005, kDay, u"mine"}});
  test::WriteFile(new_folder + "500005", target_only);

  std::vector<std::string> args = {"merge", old_folder, new_folder};
  ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(
      "300003 - add messages: 1; filtered messages: 2\n"
      "400004 - copied\n"
      "contacts: 1 copied, 1 merged, 0 identical, 0 protected, 0 failed; "
      "messages: 1 added, 2 filtered\n",
      run.out)
      << Describe(args, run);
  EXPECT_EQ("", run.err);  // no progress when nobody watches

  args = {"dump", new_folder + "300003"};
  run = Tool(args);
  EXPECT_EQ(
      "2008-03-05 12:00:00 in  300003 [1/4] Hi\n"
      "2008-03-05 12:01:00 out 987654 [1/4] Hello!\n"
      "2008-03-05 12:02:00 in  300003 [1/4] Only in the new folder\n"
      "2008-03-05 12:03:00 in  300003 [1/4] Only in the old one\n",
      run.out)
      << Describe(args, run);
  args = {"dump", "--codepage", "1251", new_folder + "400004"};
  EXPECT_EQ("2008-03-05 12:00:00 in  400004 [1/4] Привет\n", Tool(args).out);
  EXPECT_EQ(target_only, test::ReadFile(new_folder + "500005"));

  // Again: nothing new to add.
  args = {"merge", old_folder, new_folder};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_TRUE(Contains(run.out, "messages: 0 added, ")) << Describe(args, run);

  const std::string missing = dir_.path() + "gone";
  const std::string empty = dir_.SubDir("empty");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } kCases[] = {
      {{"merge", missing, new_folder},
       1,
       "tovalmere: " + missing + ": no such folder\n"},
      {{"merge", old_folder, missing},
       1,
       "tovalmere: " + missing + ": no such folder\n"},
      {{"merge", empty, new_folder},
       1,
       "tovalmere: " + empty +
           ": no history file in the folder; nothing merged\n"},
      {{"merge", old_folder}, 2, "tovalmere: TARGET is required"},
  };
  for (const auto& c : kCases) {
    run = Tool(c.args);
    EXPECT_EQ(c.status, run.status) << Describe(c.args, run);
    EXPECT_EQ(0u, run.err.find(c.err)) << Describe(c.args, run);
  }
  EXPECT_FALSE(test::FileExists(missing));
}

TEST_F(ToolTest, AddStoresMessagesInTimeOrder) {
  const std::string h = dir_.File("123");
  std::vector<std::string> args = {
      "add",    h,        "--from",     "123", "--time", "2008-03-05 12:30",
      "--text", "Привет", "--codepage", "1251"};
  ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(h + ": new history begun with the message\n", run.out);
  EXPECT_EQ("", run.err);

  // Earlier, outgoing, as a day number, with a class of its own.
  args = {"add",     h,        "--from",   "987654",  "--time",
          "39512.5", "--text", "Hi, Ann!", "--class", "7"};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(h + ": message added\n", run.out);
  args = {"add",    h, "--from", "4294967295", "--time", "2008-03-05 12:30:01",
          "--text", ""};
  EXPECT_EQ(0, Tool(args).status);

  args = {"dump", "--codepage", "1251", h};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(
      "2008-03-05 12:00:00 out 987654 [7/4] Hi, Ann!\n"
      "2008-03-05 12:30:00 in  123 [1/4] Привет\n"
      "2008-03-05 12:30:01 out -1 [1/4] \n",
      run.out)
      << Describe(args, run);
}

TEST_F(ToolTest, AddSaysWhatIsWrong) {
  const std::string not_history = WriteHistory("77", "no history");
  const std::string is_protected =
      WriteHistory("79", test::Le32(-3) + "secret");
  const std::string no_folder = dir_.path() + "nowhere" + test::Sep();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } kCases[] = {
      {{"add", dir_.File("1"), "--from", "1", "--time", "2008-13-01 00:00",
        "--text", "x"},
       2,
       "tovalmere: --time: bad time \"2008-13-01 00:00\""},
      {{"add", dir_.File("1"), "--from", "1", "--time", "yesterday", "--text",
        "x"},
       2,
       "tovalmere: --time: bad time \"yesterday\""},
      {{"add", dir_.File("1"), "--from", "1x", "--time", "1", "--text", "x"},
       2,
       "tovalmere: --from: "},
      {{"add", dir_.File("1"), "--from", "4294967296", "--time", "1", "--text",
        "x"},
       2,
       "tovalmere: --from: "},
      {{"add", dir_.File("1"), "--time", "1", "--text", "x"},
       2,
       "tovalmere: --from is required"},
      {{"add", no_folder + "1", "--from", "1", "--time", "1", "--text", "x"},
       1,
       "tovalmere: " + no_folder + ": no such folder\n"},
      {{"add", not_history, "--from", "1", "--time", "1", "--text", "x"},
       1,
       "tovalmere: " + not_history + ": not a history file"},
      {{"add", is_protected, "--from", "1", "--time", "1", "--text", "x"},
       1,
       "tovalmere: " + is_protected + ": protected history"},
  };
  for (const auto& c : kCases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(c.status, run.status) << Describe(c.args, run);
    EXPECT_EQ(0u, run.err.find(c.err)) << Describe(c.args, run);
    EXPECT_EQ("", run.out) << Describe(c.args, run);
  }
  EXPECT_FALSE(test::FileExists(dir_.File("1")));
  EXPECT_EQ("no history", test::ReadFile(not_history));
  EXPECT_EQ(test::Le32(-3) + "secret", test::ReadFile(is_protected));

  // A text the code page cannot hold is refused, naming the code pages
  // that would hold it, unless --lossy stores it as it comes out.
  const struct {
    std::string text;
    std::string err;
  } kLossy[] = {
      {"日本 ok",
       "2 characters of the text are not in code page 1252 and would be stored "
       "as "
       "'?' or a look-alike; nothing added. No code page holds the whole text"},
      {"Привет",
       "6 characters of the text are not in code page 1252 and would be stored "
       "as "
       "'?' or a look-alike; nothing added. Code page 1251 holds the whole "
       "text"},
      {"Łódź", "Code page 1250, 1257 holds the whole text"},
  };
  for (const auto& c : kLossy) {
    std::vector<std::string> args = {
        "add", dir_.File("2"), "--from", "2",          "--time",
        "1",   "--text",       c.text,   "--codepage", "1252"};
    ToolRun run = Tool(args);
    EXPECT_EQ(1, run.status) << Describe(args, run);
    EXPECT_TRUE(Contains(run.err, c.err)) << Describe(args, run);
    EXPECT_FALSE(test::FileExists(dir_.File("2")));
    args.push_back("--lossy");
    run = Tool(args);
    EXPECT_EQ(0, run.status) << Describe(args, run);
    EXPECT_TRUE(Contains(run.err, "warning: ")) << Describe(args, run);
    test::WriteFile(dir_.File("2"), "");
    std::remove(dir_.File("2").c_str());
  }
}

#ifndef _WIN32
// A Windows command line holds 32,767 characters, too few for such a text.
TEST_F(ToolTest, AddRefusesATextLongerThanAMessageUnlessTruncate) {
  constexpr size_t kHead = 37;  // a record's bytes before its text
  const struct {
    size_t length;
    bool truncate;
    int status;
    size_t stored;  // text bytes in the history; 0: no history made
    std::string err;
  } kCases[] = {
      {32769, false, 0, 32769, ""},
      {32770, false, 1, 0,
       "the text is 32770 bytes long in code page 1251, and a message holds "
       "32769; nothing added. --truncate stores its first 32769 bytes\n"},
      {60000, false, 1, 0, "the text is 60000 bytes long"},
      {32770, true, 0, 32769,
       "warning: the text is 32770 bytes long in code page 1251, and a "
       "message holds 32769; only its first 32769 are stored\n"},
      {32769, true, 0, 32769, ""},
  };
  int n = 0;
  for (const auto& c : kCases) {
    const std::string h = dir_.File(std::to_string(++n));
    // Two bytes of UTF-8 each, one in the code page: the limit counts the
    // bytes stored.
    std::string text;
    for (size_t i = 0; i + 1 < c.length; ++i) text += "ж";
    text += "!";
    std::vector<std::string> args = {"add",    h,    "--from",     "5",
                                     "--time", "1",  "--text",     text,
                                     "--codepage", "1251"};
    if (c.truncate) args.push_back("--truncate");
    const ToolRun run = Tool(args);
    const std::string said = "--text of " + std::to_string(c.length) +
                             (c.truncate ? " --truncate" : "") + ": " + run.err;
    EXPECT_EQ(c.status, run.status) << said;
    EXPECT_TRUE(Contains(run.err, c.err)) << said;
    if (c.stored == 0) {
      EXPECT_EQ("", run.out) << said;
      EXPECT_FALSE(test::FileExists(h)) << said;
      continue;
    }
    const std::string bytes = test::ReadFile(h);
    ASSERT_EQ(kHead + c.stored, bytes.size()) << said;
    EXPECT_EQ(test::Le32(static_cast<int32_t>(c.stored)),
              bytes.substr(kHead - 4, 4))
        << said;
    // Cut or whole, what is stored is the text from its start.
    std::string kept = text;
    if (c.stored < c.length) {
      kept.clear();
      for (size_t i = 0; i < c.stored; ++i) kept += "ж";
    }
    const ToolRun dump = Tool({"dump", "--codepage", "1251", h});
    EXPECT_EQ(0, dump.status) << said;
    EXPECT_TRUE(Contains(dump.out, "] " + kept + "\n")) << said;
  }
}

// Only POSIX passes arguments as bytes; Windows hands on UTF-16.
TEST_F(ToolTest, AddRefusesTextThatIsNotUtf8) {
  const std::vector<std::string> args = {
      "add", dir_.File("1"), "--from", "1", "--time", "1", "--text", "caf\xE9"};
  const ToolRun run = Tool(args);
  EXPECT_EQ(2, run.status) << Describe(args, run);
  EXPECT_EQ("tovalmere: the text is not UTF-8\n", run.err);
  EXPECT_FALSE(test::FileExists(dir_.File("1")));
}
#endif

TEST_F(ToolTest, SortPutsAHistoryInTimeOrder) {
  const std::string ordered = History({{5, kDay, u"a"}, {5, kDay + 1, u"b"}});
  const std::string sorted_path = WriteHistory("5", ordered);
  std::vector<std::string> args = {"sort", sorted_path};
  ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(sorted_path + ": 2 events, already in time order; left as it was\n",
            run.out);
  EXPECT_EQ(ordered, test::ReadFile(sorted_path));

  // Times 1, 3, 0, 2 (days on): no single event can be mended, so they are
  // sorted, with their times kept.
  const std::string h =
      WriteHistory("6", History({{6, kDay + 1, u"b"},
                                 {6, kDay + 3, u"d"},
                                 {6, kDay, u"a"},
                                 {6, kDay + 2, u"c"}}) +
                            "junk" + History({{6, kDay + 4, u"e"}}));
  args = {"sort", h};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  // Each figure once: the bytes left out are said with the backup.
  EXPECT_EQ(h + ": 5 events rewritten in time order\n" + h +
                ": the old file was kept as " + h +
                ".bak: 4 bytes of damage were left out\n",
            run.out);
  args = {"dump", h};
  run = Tool(args);
  EXPECT_EQ(
      "2008-03-05 12:00:00 in  6 [1/4] a\n"
      "2008-03-06 12:00:00 in  6 [1/4] b\n"
      "2008-03-07 12:00:00 in  6 [1/4] c\n"
      "2008-03-08 12:00:00 in  6 [1/4] d\n"
      "2008-03-09 12:00:00 in  6 [1/4] e\n",
      run.out)
      << Describe(args, run);

  // A lone event out of place is given a time before its neighbour instead,
  // and the tool says so.
  const std::string mended =
      WriteHistory("8", History({{8, kDay + 1, u"late"}, {8, kDay, u"early"}}));
  args = {"sort", mended};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(
      mended + ": 2 events rewritten in time order\n" + mended +
          ": the old file was kept as " + mended +
          ".bak: 1 event was given a new time to put the history in order\n",
      run.out);
  args = {"dump", mended};
  EXPECT_EQ(
      "2008-03-05 11:00:00 in  8 [1/4] late\n"
      "2008-03-05 12:00:00 in  8 [1/4] early\n",
      Tool(args).out);
  // No working file left; the two changed histories' old contents are kept.
  EXPECT_EQ(std::vector<std::string>({"5", "6", "6.bak", "8", "8.bak"}),
            dir_.Names());

  for (const auto& bad :
       {std::make_pair(dir_.File("404"), std::string(": no such file")),
        std::make_pair(WriteHistory("7", "plain"),
                       std::string(": not a history file"))}) {
    args = {"sort", bad.first};
    run = Tool(args);
    EXPECT_EQ(1, run.status) << Describe(args, run);
    EXPECT_EQ(0u, run.err.find("tovalmere: " + bad.first + bad.second))
        << Describe(args, run);
  }
}

TEST_F(ToolTest, BackupsAreNamedAndBroughtBack) {
  // A history with damage in it: adding a message leaves the damage out,
  // keeps the old file and says so; check names the stretch beforehand.
  const std::string one = History({{kContact, kDay, u"one"}});
  const std::string h = WriteHistory(
      "123", one + "JUNK" + History({{kContact, kDay + 1, u"two"}}));
  std::vector<std::string> args = {"check", h};
  ToolRun run = Tool(args);
  EXPECT_NE(std::string::npos,
            run.out.find("  left out:      4 at " + std::to_string(one.size()) +
                         " (a change keeps them in a backup)\n"))
      << Describe(args, run);
  const std::string old = test::ReadFile(h);
  args = {"add",    h,
          "--from", std::to_string(kContact),
          "--time", "2008-03-07 12:00",
          "--text", "three"};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(h + ": message added\n" + h + ": the old file was kept as " + h +
                ".bak: 4 bytes of damage were left out\n",
            run.out);
  EXPECT_EQ(old, test::ReadFile(h + ".bak"));

  // The backup's messages go back in; the history as it was is kept too.
  const std::string now = test::ReadFile(h);
  args = {"restore", h + ".bak"};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  // Here it had them all: the history stays as it was, with no backup of
  // it.
  EXPECT_EQ(h + ": nothing of " + h +
                ".bak to merge back in (2 already there); left as it was, "
                "no backup made\n",
            run.out);
  EXPECT_EQ(now, test::ReadFile(h));
  EXPECT_FALSE(test::FileExists(h + ".bak1"));
  EXPECT_EQ(old, test::ReadFile(h + ".bak"));
  args = {"restore", h};
  EXPECT_EQ(2, Tool(args).status) << "no backup's name";
}

// A backup whose first byte was damaged (first four bytes 0xFFFFFF00): the
// records after the damage are read, the damage is named, and restore
// brings them back.
TEST_F(ToolTest, AHistoryDamagedAtItsStartIsReadAndRestored) {
  const std::string first = History({{kContact, kDay, u"lost"}});
  const std::string damaged = std::string(1, '\0') + first.substr(1) +
                              History({{kContact, kDay + kMinute, u"kept"},
                                       {kOwner, kDay + 2 * kMinute, u"mine"}});
  const std::string h =
      WriteHistory("123", History({{kContact, kDay + 3 * kMinute, u"now"}}));
  const std::string backup = WriteHistory("123.bak", damaged);
  std::vector<std::string> args = {"dump", backup};
  ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ("--- " + std::to_string(first.size()) +
                " damaged bytes at offset 0, no record there ---\n"
                // A backup's name is no contact number: no direction.
                "2008-03-05 12:01:00 ?   123 [1/4] kept\n"
                "2008-03-05 12:02:00 ?   987654 [1/4] mine\n",
            run.out);
  args = {"check", backup};
  run = Tool(args);
  EXPECT_NE(std::string::npos,
            run.out.find("  left out:      " + std::to_string(first.size()) +
                         " at 0 (a change keeps them in a backup)\n"))
      << Describe(args, run);
  args = {"restore", backup};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(h + ": 2 messages of " + backup +
                " merged back in (0 already there); the file as it was is "
                "kept as " +
                h + ".bak1\n",
            run.out);
  args = {"dump", h};
  EXPECT_EQ(
      "2008-03-05 12:01:00 in  123 [1/4] kept\n"
      "2008-03-05 12:02:00 out 987654 [1/4] mine\n"
      "2008-03-05 12:03:00 in  123 [1/4] now\n",
      Tool(args).out);
  // No record after the damage: still no history.
  const std::string none = WriteHistory("124", test::Le32(7) + "no record");
  args = {"dump", none};
  run = Tool(args);
  EXPECT_EQ(1, run.status) << Describe(args, run);
  EXPECT_EQ(0u, run.err.find("tovalmere: " + none +
                             ": not a history file (first four bytes "
                             "0x00000007)"))
      << Describe(args, run);
}

#ifndef _WIN32
TEST_F(ToolTest, OutputThatCannotBeWrittenIsAFailure) {
  const std::string h = WriteHistory("123", History({{kContact, kDay, u"hi"}}));
  for (const char* format : {"text", "json", "csv"}) {
    const std::string line = std::string("'") + TOVALMERE_TOOL_PATH +
                             "' dump '" + h + "' --format " + format +
                             " >/dev/full 2>/dev/null";
    const int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << line;
    EXPECT_EQ(1, WEXITSTATUS(status)) << line;
  }
}
#endif

TEST_F(ToolTest, RenumFoldsOneContactIntoAnother) {
  const std::string a_bytes = History(
      {{111, kDay, u"from 111"}, {kOwner, kDay + 2 * kMinute, u"to 111"}});
  const std::string a = WriteHistory("111", a_bytes);
  const std::string b =
      WriteHistory("222", History({{222, kDay + kMinute, u"from 222"}}));
  std::vector<std::string> args = {"renum", a, b};
  ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(a + ": merged into " + b +
                ", its contact's messages now under number 222\n",
            run.out);
  EXPECT_EQ(a_bytes, test::ReadFile(a));
  args = {"dump", b};
  run = Tool(args);
  EXPECT_EQ(
      "2008-03-05 12:00:00 in  222 [1/4] from 111\n"
      "2008-03-05 12:01:00 in  222 [1/4] from 222\n"
      "2008-03-05 12:02:00 out 987654 [1/4] to 111\n",
      run.out)
      << Describe(args, run);

  const std::string named = WriteHistory("notes", History({{1, kDay, u"x"}}));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } kCases[] = {
      {{"renum", dir_.File("404"), b},
       1,
       "tovalmere: " + dir_.File("404") + ": no such file\n"},
      {{"renum", a, named},
       2,
       "tovalmere: " + named + ": the file name is not a contact number\n"},
      {{"renum", a, a},
       2,
       "tovalmere: " + a + ": FILE_A and FILE_B are the same file"},
      {{"renum", a}, 2, "tovalmere: FILE_B is required"},
  };
  const std::string b_bytes = test::ReadFile(b);
  for (const auto& c : kCases) {
    run = Tool(c.args);
    EXPECT_EQ(c.status, run.status) << Describe(c.args, run);
    EXPECT_EQ(0u, run.err.find(c.err)) << Describe(c.args, run);
  }
  EXPECT_EQ(b_bytes, test::ReadFile(b));
}

TEST_F(ToolTest, JimmConvertsAFolder) {
  const std::string folder = dir_.SubDir("jimm");
  test::JimmRecord r1, r2;
  r1.number = 1;
  r1.direction = 1;
  r1.message = "Hello";
  r1.date = "05.03.2008 14:30:15";
  r2.number = 2;
  r2.direction = 0;
  r2.message =
      "Gr\xC3\xBC\xC3\x9F"
      "e";
  r2.date = "05.03.2008 14:31:00";
  test::WriteFile(folder + "jimm0_123456",
                  test::JimmFileBytes("123456", {r1, r2}));

  std::vector<std::string> args = {"jimm",   folder,       "--owner",
                                   "424242", "--codepage", "1252"};
  ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ("Find files: 1\njimm0_123456 - convert in 123456\n", run.out)
      << Describe(args, run);
  args = {"dump", "--codepage", "1252", "--format", "json", folder + "123456"};
  run = Tool(args);
  ASSERT_EQ(0, run.status) << Describe(args, run);
  const nlohmann::json records = nlohmann::json::parse(run.out);
  ASSERT_EQ(2u, records.size()) << run.out;
  EXPECT_EQ("Hello", records[0]["text"]);
  EXPECT_EQ("Grüße", records[1]["text"]);
  EXPECT_EQ("2008-03-05 14:31:00", records[1]["time"]);

  const std::string missing = dir_.path() + "nowhere";
  const std::string empty = dir_.SubDir("empty");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } kCases[] = {
      {{"jimm", missing, "--owner", "1"},
       1,
       "",
       "tovalmere: " + missing + ": no such folder\n"},
      {{"jimm", empty, "--owner", "1"}, 1, "Not found Jimm files\n", ""},
      {{"jimm", folder}, 2, "", "tovalmere: --owner is required"},
  };
  for (const auto& c : kCases) {
    run = Tool(c.args);
    EXPECT_EQ(c.status, run.status) << Describe(c.args, run);
    EXPECT_EQ(c.out, run.out) << Describe(c.args, run);
    EXPECT_EQ(0u, run.err.find(c.err)) << Describe(c.args, run);
  }
}

// What the export passes over in silence the tool reads or refuses, and
// says so: a gap in the record numbers, a second file of one contact, texts
// the code page cannot hold, dates in other layouts.
TEST_F(ToolTest, JimmSaysWhatTheExportPassesOver) {
  using test::JimmRecord;
  auto rec = [](int32_t number, uint8_t direction, const std::string& text,
                const std::string& date) {
    JimmRecord r;
    r.number = number;
    r.direction = direction;
    r.message = text;
    r.date = date;
    return r;
  };
  const std::string kPrivet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  // An emoji as Jimm writes it: its two surrogates as three-byte sequences.
  const std::string kJavaEmoji = "ok \xED\xA0\xBD\xED\xB8\x80";
  const std::string kMinute = "05.03.2008 14:30";
  struct File {
    std::string name;
    std::vector<JimmRecord> records;
  };
  const struct {
    const char* what;
    std::vector<File> files;
    std::vector<std::string> options;
    int status;
    std::string out;
    std::string err;  // a line standard error must hold
    std::string dump_codepage;
    // The history "222" afterwards, as time and text; none: not written.
    std::vector<std::pair<std::string, std::string>> history;
  } kCases[] = {
      {"records after a gap are read on",
       {{"gapxx_222",
         {rec(1, 1, "one", "05.03.2008 14:30"),
          rec(2, 0, "two", "05.03.2008 14:31"),
          rec(4, 1, "four", "05.03.2008 14:32"),
          rec(5, 0, "five", "05.03.2008 14:33"),
          rec(6, 0, "six", "05.03.2008 14:34")}}},
       {"--codepage", "1252"},
       0,
       "Find files: 1\ngapxx_222 - convert in 222\n"
       "  3 events read past a gap in the record numbers (1 number missing)\n",
       "",
       "1252",
       {{"2008-03-05 14:30:00", "one"},
        {"2008-03-05 14:31:00", "two"},
        {"2008-03-05 14:32:00", "four"},
        {"2008-03-05 14:33:00", "five"},
        {"2008-03-05 14:34:00", "six"}}},
      {"two gaps, one of three numbers",
       {{"gapxx_222",
         {rec(1, 1, "one", "05.03.2008 14:30"),
          rec(3, 0, "three", "05.03.2008 14:31"),
          rec(7, 1, "seven", "05.03.2008 14:32")}}},
       {"--codepage", "1252"},
       0,
       "Find files: 1\ngapxx_222 - convert in 222\n"
       "  2 events read past a gap in the record numbers (4 numbers "
       "missing)\n",
       "",
       "1252",
       {{"2008-03-05 14:30:00", "one"},
        {"2008-03-05 14:31:00", "three"},
        {"2008-03-05 14:32:00", "seven"}}},
      {"a second file of the contact is merged, each message once",
       {{"aaaaaa222",
         {rec(1, 1, "first", "05.03.2008 14:30"),
          rec(2, 0, "later", "05.03.2008 14:40")}},
        {"bbbbbb222",
         {rec(1, 1, "first", "05.03.2008 14:30"),
          rec(2, 0, "between", "05.03.2008 14:35"),
          rec(3, 1, "last", "05.03.2008 14:50")}}},
       {"--codepage", "1252"},
       0,
       "Find files: 2\naaaaaa222 - convert in 222\nbbbbbb222 - convert in "
       "222\n  merged into the history of aaaaaa222: 2 messages added, 1 "
       "already there\n",
       "",
       "1252",
       {{"2008-03-05 14:30:00", "first"},
        {"2008-03-05 14:35:00", "between"},
        {"2008-03-05 14:40:00", "later"},
        {"2008-03-05 14:50:00", "last"}}},
      {"the same message from the contact at one time in both is kept once, "
       "another text at that time is added after it",
       {{"aaaaaa222", {rec(1, 0, "ok", kMinute)}},
        {"bbbbbb222", {rec(1, 0, "ok", kMinute), rec(2, 1, "fine", kMinute)}},
        {"cccccc222", {rec(1, 0, "ok", kMinute)}}},
       {"--codepage", "1252"},
       0,
       "Find files: 3\naaaaaa222 - convert in 222\nbbbbbb222 - convert in "
       "222\n  merged into the history of aaaaaa222: 1 message added, 1 "
       "already there\ncccccc222 - convert in 222\n  merged into the history "
       "of bbbbbb222: 0 messages added, 1 already there\n",
       "",
       "1252",
       {{"2008-03-05 14:30:00", "ok"}, {"2008-03-05 14:30:05", "fine"}}},
      {"a text the code page cannot hold refuses the file",
       {{"ruxxxx222", {rec(1, 0, kPrivet, kMinute)}}},
       {"--codepage", "1252"},
       1,
       "Find files: 1\nruxxxx222 - not converted: 6 characters in 1 text are "
       "not in code page 1252 and would be stored as '?' or a look-alike. "
       "Code page 1251 holds every text of the file; --lossy stores them as "
       "they come out\n",
       "",
       "",
       {}},
      {"--lossy stores it as it comes out",
       {{"ruxxxx222", {rec(1, 0, kPrivet, kMinute)}}},
       {"--codepage", "1252", "--lossy"},
       0,
       "Find files: 1\nruxxxx222 - convert in 222\n  6 characters in 1 text "
       "not in code page 1252: stored as the nearest or '?'\n",
       "",
       "1252",
       {{"2008-03-05 14:30:00", "??????"}}},
      {"a named code page that holds it",
       {{"ruxxxx222", {rec(1, 0, kPrivet, kMinute)}}},
       {"--codepage", "1251"},
       0,
       "Find files: 1\nruxxxx222 - convert in 222\n",
       "",
       "1251",
       {{"2008-03-05 14:30:00", kPrivet}}},
      {"auto picks the code page that holds every text",
       {{"ruxxxx222", {rec(1, 0, kPrivet, kMinute)}},
        {"plain_333", {rec(1, 0, "hi", kMinute)}}},
       {"--codepage", "auto"},
       0,
       "Find files: 2\nplain_333 - convert in 333\nruxxxx222 - convert in "
       "222\n",
       "code page 1251 holds every Jimm text; written in it",
       "1251",
       {{"2008-03-05 14:30:00", kPrivet}}},
      {"an emoji no code page holds: auto says so and refuses the file",
       {{"emoji_222", {rec(1, 0, kJavaEmoji, kMinute)}}},
       {"--codepage", "auto"},
       1,
       "Find files: 1\nemoji_222 - not converted: 1 character in 1 text is "
       "not in code page ",
       "no code page holds every Jimm text; written in the system's code page",
       "",
       {}},
      {"dates without leading zeros or with two digits of the year",
       {{"dates_222",
         {rec(1, 0, "a", "05.03.08 14:30"), rec(2, 0, "b", "5.3.2008 9:05"),
          rec(3, 0, "c", "6.03.08 9:05:07"),
          rec(4, 0, "d", "06.03.2008 10:00:00")}}},
       {"--codepage", "1252"},
       0,
       "Find files: 1\ndates_222 - convert in 222\n",
       "",
       "1252",
       {{"2008-03-05 14:30:00", "a"},
        {"2008-03-05 09:05:00", "b"},
        {"2008-03-06 09:05:07", "c"},
        {"2008-03-06 10:00:00", "d"}}},
      {"a date not understood: the file is named, nothing written",
       {{"dates_222",
         {rec(1, 0, "a", "05.03.08 14:30"), rec(2, 0, "b", "yesterday"),
          rec(3, 0, "c", "31.02.2008 10:00")}}},
       {"--codepage", "1252"},
       1,
       "Find files: 1\ndates_222 - not converted: 2 of 3 dates not "
       "understood (the first: \"yesterday\"); no history written\n",
       "",
       "",
       {}},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir_.SubDir("jimm" + std::to_string(++n));
    for (const File& f : c.files) {
      test::WriteFile(folder + f.name,
                      test::JimmFileBytes(f.name.substr(6), f.records));
    }
    std::vector<std::string> args = {"jimm", folder, "--owner", "42"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolRun run = Tool(args);
    EXPECT_EQ(c.status, run.status) << Describe(args, run);
    // Whole, but for a line that names the system's code page.
    if (c.out.back() == '\n') {
      EXPECT_EQ(c.out, run.out) << Describe(args, run);
    } else {
      EXPECT_EQ(0u, run.out.find(c.out)) << Describe(args, run);
    }
    EXPECT_TRUE(Contains(run.err, c.err)) << Describe(args, run);
    // A merged history carries the earlier one whole: no backup of it.
    EXPECT_FALSE(test::FileExists(folder + "222.bak")) << Describe(args, run);
    if (c.history.empty()) {
      EXPECT_FALSE(test::FileExists(folder + "222")) << Describe(args, run);
      continue;
    }
    args = {"dump", "--codepage", c.dump_codepage, "--format", "json",
            folder + "222"};
    run = Tool(args);
    ASSERT_EQ(0, run.status) << Describe(args, run);
    const nlohmann::json records = nlohmann::json::parse(run.out);
    ASSERT_EQ(c.history.size(), records.size()) << run.out;
    for (size_t i = 0; i < c.history.size(); ++i) {
      EXPECT_EQ(c.history[i].first, records[i]["time"]) << i;
      EXPECT_EQ(c.history[i].second, records[i]["text"]) << i;
    }
  }
}

// Histories written with other initial scrambling states, Latin and
// Cyrillic: --state auto finds the state and reads the texts.
TEST_F(ToolTest, StateAutoFindsTheScramblingState) {
  const struct {
    const char* name;
    int codepage;
    std::u16string a, b, c;
  } kTexts[] = {
      {"Latin", 1252, u"Are you coming to the party tonight?",
       u"Yes, I'll be there at nine.", u"Great - see you then!"},
      {"Cyrillic", 1251, u"Ты придёшь сегодня вечером?", u"Да, буду в девять.",
       u"Отлично, до встречи!"},
  };
  for (const auto& t : kTexts) {
    for (int state : {0x00, 0x37, 0x5A, 0xC3}) {
      const uint8_t s = static_cast<uint8_t>(state);
      const std::string h = WriteHistory(
          "123", History({{kContact, kDay, t.a, t.codepage, s},
                          {kOwner, kDay + kMinute, t.b, t.codepage, s},
                          {kContact, kDay + 2 * kMinute, t.c, t.codepage, s}}));
      char name[16];
      std::snprintf(name, sizeof name, "0x%02X (%d)", state, state);
      const std::string cp = std::to_string(t.codepage);

      std::vector<std::string> args = {"dump",       "--state", "auto",
                                       "--codepage", cp,        h};
      ToolRun run = Tool(args);
      EXPECT_EQ(0, run.status) << Describe(args, run);
      EXPECT_TRUE(Contains(run.err, std::string("state ") + name + ": 100.0%"))
          << t.name << "\n"
          << Describe(args, run);
      EXPECT_TRUE(Contains(run.err, "a clear win")) << Describe(args, run);
      EXPECT_EQ(3, std::count(run.out.begin(), run.out.end(), '\n'))
          << Describe(args, run);

      // The same texts read with the state named, and with our own when
      // that is not the one.
      // Named in decimal or in hexadecimal.
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", state);
      const std::string named_state =
          state % 2 ? std::string(hex) : std::to_string(state);
      args = {"dump", "--state",  named_state, "--codepage",
              cp,     "--format", "json",      h};
      const ToolRun named = Tool(args);
      ASSERT_EQ(0, named.status) << Describe(args, named);
      const nlohmann::json records = nlohmann::json::parse(named.out);
      ASSERT_EQ(3u, records.size());
      args.erase(args.begin() + 1, args.begin() + 3);
      const nlohmann::json plain = nlohmann::json::parse(Tool(args).out);
      ASSERT_EQ(3u, plain.size());
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Contains(run.out, records[i]["text"].get<std::string>()))
            << run.out;
        EXPECT_EQ(state == kScrambleInitialState,
                  records[i]["text"] == plain[i]["text"])
            << t.name << " state " << state;
      }
      EXPECT_EQ(t.name == std::string("Latin")
                    ? "Are you coming to the party tonight?"
                    : "Ты придёшь сегодня вечером?",
                records[0]["text"].get<std::string>());

      args = {"check", "--state", "auto", "--codepage", cp, h};
      run = Tool(args);
      EXPECT_EQ(0, run.status) << Describe(args, run);
      EXPECT_TRUE(
          Contains(run.out, std::string("  state:         state ") + name))
          << Describe(args, run);
    }
  }
}

// A command line the tool cannot use is said in its own words: what is
// unknown or left over, and which command it was given to.
TEST_F(ToolTest, UsageErrorsSayWhatIsWrong) {
  const std::string h = WriteHistory("123", History({{kContact, kDay, u"hi"}}));
  const std::string commands =
      "the commands are merge, add, renum, jimm, dump, check, sort, restore, "
      "export, search, stats and names\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } kCases[] = {
      {{}, "tovalmere: no command given; " + commands},
      {{"bogus"}, "tovalmere: bogus: no such command; " + commands},
      {{"bogus", "dump", h}, "tovalmere: bogus: no such command; " + commands},
      {{"-x", "dump", h}, "tovalmere: -x: no such option; " + commands},
      {{"dump", h, "extra"},
       "tovalmere: extra: argument not expected by dump\n"},
      {{"merge", "a", "b", "c", "d"},
       "tovalmere: c d: arguments not expected by merge\n"},
      {{"check", "--nope", h}, "tovalmere: --nope: no such option of check\n"},
  };
  for (const auto& c : kCases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(2, run.status) << Describe(c.args, run);
    EXPECT_EQ("", run.out) << Describe(c.args, run);
    EXPECT_EQ(c.err + "Run 'tovalmere --help' for usage.\n", run.err)
        << Describe(c.args, run);
  }
}

// Over several files, check ends with a line that counts how they fared.
TEST_F(ToolTest, CheckSumsUpSeveralFiles) {
  const std::string good = WriteHistory("1", History({{1, kDay, u"fine"}}));
  const std::string unordered =
      WriteHistory("2", History({{2, kDay, u"a"}, {2, kDay - 1, u"b"}}));
  const std::string not_history = WriteHistory("5", "plain text");
  const std::string missing = dir_.File("6");
  const struct {
    std::vector<std::string> paths;
    int status;
    std::string last;  // the summary, or the report's last line without one
  } kCases[] = {
      {{good}, 0, "  result:        ok\n"},
      {{good, good}, 0, "\n2 files checked: 2 ok\n"},
      {{unordered, good}, 1, "\n2 files checked: 1 ok, 1 with a problem\n"},
      {{good, missing, unordered, not_history},
       1,
       "\n4 files checked: 1 ok, 2 with problems, 1 could not be read\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.paths.begin(), c.paths.end());
    const ToolRun run = Tool(args);
    EXPECT_EQ(c.status, run.status) << Describe(args, run);
    ASSERT_GE(run.out.size(), c.last.size()) << Describe(args, run);
    EXPECT_EQ(c.last, run.out.substr(run.out.size() - c.last.size()))
        << Describe(args, run);
    // One empty line between reports, also where a file gave none.
    EXPECT_FALSE(Contains(run.out, "\n\n\n")) << Describe(args, run);
  }
  const std::vector<std::string> args = {"check", missing, missing};
  const ToolRun run = Tool(args);
  EXPECT_EQ(1, run.status) << Describe(args, run);
  EXPECT_EQ("2 files checked: 2 could not be read\n", run.out)
      << Describe(args, run);
}

// A sender who is neither the contact nor the history's owner is most
// likely a mistyped number: the message is stored, with a warning.
TEST_F(ToolTest, AddWarnsOfASenderWhoIsNeitherContactNorOwner) {
  const std::string with_owner =
      History({{kContact, kDay, u"hi"}, {kOwner, kDay + kMinute, u"hello"}});
  const std::string warning =
      "tovalmere: warning: sender 555 is neither the contact (123) "
      "nor the history's owner (987654)\n";
  const struct {
    const char* name;
    std::string bytes;  // empty: no history yet
    std::string from;
    std::string err;
  } kCases[] = {
      {"123", with_owner, "555", warning},
      {"123", with_owner, "123", ""},
      {"123", with_owner, "987654", ""},
      {"123", History({{kContact, kDay, u"hi"}}), "555",
       ""},  // 555 may be the owner
      {"123", "", "555", ""},
      {"notes", with_owner, "555", ""},  // no contact number to go by
  };
  for (const auto& c : kCases) {
    TempDir dir;
    const std::string h = dir.File(c.name);
    if (!c.bytes.empty()) test::WriteFile(h, c.bytes);
    const std::vector<std::string> args = {"add",    h,       "--from", c.from,
                                           "--time", "39513", "--text", "x"};
    const ToolRun run = Tool(args);
    EXPECT_EQ(0, run.status) << Describe(args, run);
    EXPECT_EQ(h + (c.bytes.empty() ? ": new history begun with the message\n"
                                   : ": message added\n"),
              run.out)
        << Describe(args, run);
    EXPECT_EQ(c.err, run.err) << Describe(args, run);
  }
}

// Renumbering into a number that has no history yet makes that history of
// the first one's messages, renumbered as a merge into it would.
TEST_F(ToolTest, RenumIntoANewNumberMakesItsHistory) {
  const std::string a_bytes =
      History({{111, kDay, u"from 111"}, {kOwner, kDay + kMinute, u"to 111"}});
  const std::string a = WriteHistory("111", a_bytes);
  const std::string folder = dir_.SubDir("new");
  const std::string b = folder + "222";
  std::vector<std::string> args = {"renum", a, b};
  ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ(a + ": copied into the new history " + b +
                ", its contact's messages now under number 222\n",
            run.out);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(a_bytes, test::ReadFile(a));
  EXPECT_EQ(std::vector<std::string>({"222"}), test::NamesIn(folder));
  args = {"dump", b};
  EXPECT_EQ(
      "2008-03-05 12:00:00 in  222 [1/4] from 111\n"
      "2008-03-05 12:01:00 out 987654 [1/4] to 111\n",
      Tool(args).out);

  // Nothing is made where it cannot be done whole.
  const std::string no_events = WriteHistory("333", test::Le32(-1));
  const std::string nowhere = dir_.path() + "nowhere" + test::Sep();
  const struct {
    std::string a, b, err;
  } kCases[] = {
      {a, nowhere + "444", "tovalmere: " + nowhere + ": no such folder\n"},
      {no_events, folder + "444",
       "tovalmere: " + no_events + ": has no message to copy into " + folder +
           "444; nothing changed\n"},
  };
  for (const auto& c : kCases) {
    args = {"renum", c.a, c.b};
    run = Tool(args);
    EXPECT_EQ(1, run.status) << Describe(args, run);
    EXPECT_EQ(c.err, run.err) << Describe(args, run);
    EXPECT_FALSE(test::FileExists(c.b)) << c.b;
  }
  if (!test::ReadOnlyIsIgnoredByHost(dir_)) {
    // The merge cannot open a read-only first file: the new one goes again.
    test::MakeReadOnly(a);
    args = {"renum", a, folder + "555"};
    run = Tool(args);
    test::MakeWritable(a);
    EXPECT_EQ(1, run.status) << Describe(args, run);
    EXPECT_EQ(std::vector<std::string>({"222"}), test::NamesIn(folder));
  }
}

// Windows leaves the wildcards of a command line to the program, which
// expands those in its file arguments; a POSIX shell has expanded them
// before the tool starts, so there a pattern that reaches it is a name.
TEST_F(ToolTest, WildcardsInFileArguments) {
  for (const char* name : {"10", "11", "2"})
    WriteHistory(name, History({{7, kDay, u"x"}}));
  const std::string star = dir_.File("1*");
  const std::string one = dir_.File("?0");
  if (star.find_first_of(" \t\"") != std::string::npos) {
    GTEST_SKIP() << "the test folder's path would be quoted: " << star;
  }
  std::vector<std::string> args = {"check", one, star};
  ToolRun run = Tool(args);
#ifdef _WIN32
  EXPECT_EQ(0, run.status) << Describe(args, run);
  for (const char* name : {"10", "11"}) {
    EXPECT_TRUE(Contains(run.out, dir_.File(name) + "\n"))
        << name << "\n"
        << Describe(args, run);
  }
  EXPECT_FALSE(Contains(run.out, dir_.File("2") + "\n")) << Describe(args, run);
  EXPECT_TRUE(Contains(run.out, "\n3 files checked: 3 ok\n"))
      << Describe(args, run);

  // A pattern that matches nothing is passed on as typed, and an option's
  // value is no file argument.
  args = {"check", dir_.File("9*")};
  run = Tool(args);
  EXPECT_EQ(1, run.status) << Describe(args, run);
  EXPECT_EQ(0u, run.err.find("tovalmere: " + dir_.File("9*") + ": "))
      << Describe(args, run);
  args = {"add", dir_.File("5"), "--from", "5", "--time", "1", "--text", star};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  args = {"dump", "--format", "json", dir_.File("5")};
  run = Tool(args);
  EXPECT_EQ(star, nlohmann::json::parse(run.out).at(0)["text"])
      << Describe(args, run);
#else
  EXPECT_EQ(1, run.status) << Describe(args, run);
  EXPECT_EQ("tovalmere: " + one + ": no such file\ntovalmere: " + star +
                ": no such file\n",
            run.err);
#endif
}

// A value an option refuses is named with what the option takes.
TEST_F(ToolTest, RefusedValuesAreSaidPlainly) {
  const std::string h = WriteHistory("123", History({{kContact, kDay, u"hi"}}));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } kCases[] = {
      {{"add", h, "--from", "1", "--time", "1", "--text", "x", "--class",
        "256"},
       "tovalmere: --class: a number from 0 to 255, not 256\n"},
      {{"add", h, "--from", "1", "--time", "1", "--text", "x", "--class",
        "0x7"},
       "tovalmere: --class: a number from 0 to 255, not 0x7\n"},
      {{"dump", "--format", "xml", h},
       "tovalmere: --format: text, txt, json or csv, not xml\n"},
  };
  for (const auto& c : kCases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(2, run.status) << Describe(c.args, run);
    EXPECT_EQ(c.err + "Run 'tovalmere --help' for usage.\n", run.err)
        << Describe(c.args, run);
  }
}

// Numbers are decimal: a leading 0 makes none of them octal.
TEST_F(ToolTest, NumbersWithLeadingZerosAreDecimal) {
  const std::string h =
      WriteHistory("123", History({{kContact, kDay, u"Привет", 1251}}));
  std::vector<std::string> args = {"add",     h,       "--from", "123",
                                   "--time",  "39513", "--text", "x",
                                   "--class", "010"};
  ASSERT_EQ(0, Tool(args).status);
  args = {"dump", "--codepage", "01251", h};
  const ToolRun run = Tool(args);
  EXPECT_EQ(
      "2008-03-05 12:00:00 in  123 [1/4] Привет\n"
      "2008-03-06 00:00:00 in  123 [10/4] x\n",
      run.out)
      << Describe(args, run);
}

// Messages that share a time: added in the order written, all kept by a
// merge of two folders that hold different ones, and a Jimm minute of four
// messages converted, merged with an earlier export of its first two and
// read back in the order written, with no order break.
TEST_F(ToolTest, MessagesOfOneTimeAreKeptInTheirOrder) {
  const std::string h = dir_.File("123");
  for (const char* text : {"first", "second", "third"}) {
    const std::vector<std::string> args = {
        "add",    h,    "--from",     "123", "--time", "2008-03-05 14:30",
        "--text", text, "--codepage", "1252"};
    ASSERT_EQ(0, Tool(args).status) << Describe(args, Tool(args));
  }
  std::vector<std::string> args = {"dump", "--codepage", "1252", h};
  EXPECT_EQ(
      "2008-03-05 14:30:00 in  123 [1/4] first\n"
      "2008-03-05 14:30:00 in  123 [1/4] second\n"
      "2008-03-05 14:30:00 in  123 [1/4] third\n",
      Tool(args).out);

  const std::string a = dir_.SubDir("a"), b = dir_.SubDir("b");
  for (const auto& [folder, from, text] :
       {std::make_tuple(a, "42", "see you at 5"),
        std::make_tuple(b, "7", "ok, bye")}) {
    args = {"add",    folder + "42", "--from",
            from,     "--time",      "2024-01-01 10:00",
            "--text", text,          "--codepage",
            "1252"};
    ASSERT_EQ(0, Tool(args).status) << Describe(args, Tool(args));
  }
  args = {"merge", a, b};
  ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_TRUE(Contains(run.out, "42 - add messages: 1; filtered messages: 0\n"))
      << Describe(args, run);
  run = Tool(args);  // again: the same message, not another one
  EXPECT_TRUE(Contains(run.out, "42 - add messages: 0; filtered messages: 1\n"))
      << Describe(args, run);
  args = {"dump", "--codepage", "1252", b + "42"};
  EXPECT_EQ(
      "2024-01-01 10:00:00 out 7 [1/4] ok, bye\n"
      "2024-01-01 10:00:00 in  42 [1/4] see you at 5\n",
      Tool(args).out);

  const char* const kMinute[] = {"Q coming tonight?", "Yes", "Great, at 8?",
                                 "OK see you"};
  auto jimm_file = [&](int n) {
    std::vector<test::JimmRecord> records;
    for (int i = 0; i < n; ++i) {
      test::JimmRecord r;
      r.number = i + 1;
      r.direction = i % 2;
      r.message = kMinute[i];
      r.date = "05.03.2008 14:30";
      records.push_back(r);
    }
    return test::JimmFileBytes("123456", records);
  };
  const std::string whole = dir_.SubDir("whole"), early = dir_.SubDir("early");
  test::WriteFile(whole + "jimm0_123456", jimm_file(4));
  test::WriteFile(early + "jimm0_123456", jimm_file(2));
  for (const std::string& folder : {whole, early}) {
    args = {"jimm", folder, "--owner", "424242", "--codepage", "1252"};
    ASSERT_EQ(0, Tool(args).status) << Describe(args, Tool(args));
    test::RemoveFile(folder + "jimm0_123456");
  }
  args = {"merge", whole, early};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_TRUE(
      Contains(run.out, "123456 - add messages: 2; filtered messages: 2\n"))
      << Describe(args, run);
  args = {"dump", "--codepage", "1252", "--format", "json", early + "123456"};
  run = Tool(args);
  ASSERT_EQ(0, run.status) << Describe(args, run);
  const nlohmann::json records = nlohmann::json::parse(run.out);
  ASSERT_EQ(4u, records.size()) << run.out;
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kMinute[i], records[i]["text"]);
    // The first at the minute, the others five seconds on.
    EXPECT_EQ(
        std::string(i == 0 ? "2008-03-05 14:30:00" : "2008-03-05 14:30:05"),
        records[i]["time"]);
  }
  args = {"check", early + "123456"};
  run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_TRUE(Contains(run.out, "  order breaks:  0\n")) << Describe(args, run);
}

}  // namespace
}  // namespace tovalmere
