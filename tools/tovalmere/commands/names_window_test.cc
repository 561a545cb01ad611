// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Names for the contacts' numbers (--names, `names`), the window of time
// (--since, --until) and the code page told per history, through the
// commands that show an account, run as people run the tool.

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/test_util.h"
#include "testing/tool_runner.h"

namespace tovalmere {
namespace {

using test::Contains;
using test::Describe;
using test::History;
using test::TempDir;
using test::Tool;
using test::ToolRun;

// Runs the tool's commands on a small two-contact account and checks exit status, output and
// exported files. The fixture writes the histories and two names files, and each test passes
// argument lists through Run, which checks the status and hands back the captured output. Expected
// texts are literal, so times, byte counts and message totals all follow from the fixture's
// messages. Changing one of those messages means recomputing the figures in several tests.
constexpr int32_t kOwner = 987654;
// Days of 1899-12-30 on.
constexpr double k2006_06_01 = 38869, k2007_01_01 = 39083, k2007_03_05 = 39146,
                 k2008_01_01 = 39448;

// GoogleTest builds a new fixture for each test, so files that a test adds to the account, such as
// a history 300, don't reach the others.
class NamesWindowTest : public ::testing::Test {
 protected:
  // Contact 100 is written in code page 1251 and contact 200 in 1252, so no single choice reads
  // both correctly. The fraction of a time is the time of day: k2007_01_01 + 17.5 is 2007-01-18
  // 12:00:00. Two messages of the owner fall exactly on midnight of 2007-01-01 and 2008-01-01,
  // which lets the window tests probe both bounds.
  void SetUp() override {
    account_ = dir_.SubDir("account");
    test::WriteFile(
        account_ + "100",
        History(
            {{100, k2006_06_01 + 0.5, u"Привет! Как твои дела сегодня?", 1251},
             {kOwner, k2007_01_01, u"С Новым годом! Всё хорошо у нас.", 1251},
             {100, k2007_03_05 + 0.5, u"Спасибо, увидимся весной в Москве.",
              1251},
             {kOwner, k2008_01_01, u"Уже новый год, поздравляю тебя!", 1251}}));
    test::WriteFile(account_ + "200",
                    History({{200, k2007_01_01 + 17.5,
                              u"Café Müller öffnet um neun Uhr.", 1252},
                             {kOwner, k2007_01_01 + 18.5,
                              u"Très bien, à bientôt chez Müller!", 1252},
                             {200, k2007_01_01 + 19.5,
                              u"Grüße aus Köln, schönes Wochenende.", 1252},
                             {200, k2008_01_01 + 52.5,
                              u"Später mehr über das Café, Jürgen.", 1252}}));
    names_ = dir_.File("names.csv");
    // Names 100 and the owner but leaves out 200, so named and unnamed contacts can be compared in
    // one output. The quoted name holds a comma, which must not split the field.
    test::WriteFile(names_, "number,name\n100,Вера\n987654,\"Me, myself\"\n");
    nobody_ = dir_.File("nobody.json");
    // A names file in JSON form, whose only number, 5, belongs to nobody in the account.
    test::WriteFile(nobody_, "{\"5\": \"Not in the account\"}");
  }

  // A wrong status is recorded with EXPECT, not ASSERT, so the test goes on and the output is
  // still returned for further checks.
  ToolRun Run(const std::vector<std::string>& args, int want_status) {
    const ToolRun run = Tool(args);
    EXPECT_EQ(want_status, run.status) << Describe(args, run);
    return run;
  }

  TempDir dir_;
  std::string account_, names_, nobody_;
};

TEST_F(NamesWindowTest, NamesShowBesideTheNumbers) {
  const std::string h100 = account_ + "100";
  ToolRun run = Run(
      {"search", account_, "привет", "--codepage", "1251", "--names", names_},
      0);
  // The lower-case query finds the capitalised word, and the brackets mark the match as it is
  // spelled in the message.
  EXPECT_TRUE(
      Contains(run.out, "Вера (100) 2006-06-01 12:00:00 in  [[Привет]]!"))
      << run.out;
  run = Run({"dump", h100, "--codepage", "1251", "--names", names_}, 0);
  EXPECT_TRUE(
      Contains(run.out, "2006-06-01 12:00:00 in  Вера (100) [1/4] Привет"))
      << run.out;
  EXPECT_TRUE(Contains(
      run.out, "2007-01-01 00:00:00 out Me, myself (987654) [1/4] С Новым"))
      << run.out;
  run = Run({"stats", account_, "--names", names_}, 0);
  EXPECT_TRUE(Contains(run.out, "contact      name month ")) << run.out;
  // Names are padded by characters, not bytes: three digits, ten spaces and the four letters of
  // the name make 17 columns, the same as the header's "contact      name", though the name takes
  // eight bytes in UTF-8.
  EXPECT_TRUE(Contains(run.out, "\n100          Вера 2006-06 ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "\n200               2007-01 ")) << run.out;
  run = Run({"stats", account_, "--names", names_, "--format", "csv"}, 0);
  EXPECT_TRUE(Contains(run.out,
                       "contact,name,month,in,out,bytes,first,last\n"
                       "100,Вера,2006-06,1,0,"))
      << run.out;
  // A contact without a name keeps its row, with the name field empty.
  EXPECT_TRUE(Contains(run.out, "\n200,,2007-01,")) << run.out;
  run = Run({"stats", account_, "--names", names_, "--format", "json"}, 0);
  EXPECT_TRUE(
      Contains(run.out, "\"file\": \"100\",\n      \"name\": \"Вера\","))
      << run.out;

  const std::string html = dir_.path() + "html";
  Run({"export", account_, html, "--format", "html", "--codepage", "1251",
       "--names", names_},
      0);
  const std::string index = test::ReadFile(html + test::Sep() + "index.html");
  EXPECT_TRUE(Contains(index, ">Вера (100)</a>")) << index;
  EXPECT_TRUE(Contains(index, ">200</a>")) << index;
  const std::string page = test::ReadFile(html + test::Sep() + "contacts" +
                                          test::Sep() + "100.html");
  EXPECT_TRUE(Contains(page, "<h1>Вера (100)</h1>")) << page;
  // The sender's number stays reachable as the title of the name shown.
  EXPECT_TRUE(
      Contains(page, "<span class=\"w\" title=\"987654\">Me, myself</span>"))
      << page;

  // A names file that names nobody of the account changes nothing.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"search", account_, "café OR привет"},
        {"dump", h100},
        {"stats", account_},
        {"stats", account_, "--format", "csv"},
        {"stats", account_, "--format", "json"}}) {
    args.insert(args.end(), {"--codepage", "1251"});
    // Takes the two code page arguments off again for stats, which is run without them throughout
    // these tests.
    if (args[0] == "stats") args.resize(args.size() - 2);
    const ToolRun plain = Run(args, 0);
    args.insert(args.end(), {"--names", nobody_});
    // Equal output also means that stats adds no name column here: the column depends on a name
    // that applies, not on --names being given.
    EXPECT_EQ(plain.out, Run(args, 0).out) << args[0];
  }
}

// Every path given in the loop is missing, yet the error must be about the names file alone. The
// exact comparison of standard error shows that the names are parsed before the folder or history
// is looked at.
TEST_F(NamesWindowTest, ABadNamesFileIsBadUsageBeforeAnyHistoryIsRead) {
  const std::string bad = dir_.File("bad.csv");
  test::WriteFile(bad, "100,Anna,Boris\n");
  const std::string missing = dir_.File("no-account");
  for (std::vector<std::string> args :
       {std::vector<std::string>{"export", missing, dir_.File("out.db")},
        {"search", missing, "x"},
        {"stats", missing},
        {"dump", dir_.File("no-history")}}) {
    args.insert(args.end(), {"--names", bad});
    const ToolRun run = Run(args, 2);
    EXPECT_EQ("tovalmere: --names: " + bad +
                  ": line 1: give number,name (3 fields)\n",
              run.err)
        << args[0];
  }
  const ToolRun run =
      Run({"stats", account_, "--names", dir_.File("none.csv")}, 2);
  EXPECT_TRUE(Contains(run.err, "none.csv: cannot be read")) << run.err;
}

// The owner comes first and once, though outgoing messages in both 100 and 200 show the number.
// History 300 can't reveal an owner but is listed without failing the command, and the directory
// 400 is left out.
TEST_F(NamesWindowTest, NamesWritesTheTemplate) {
  // A protected history is still a contact; a folder is none.
  test::WriteFile(account_ + "300", test::Le32(-3) + "secret");
  dir_.SubDir("account" + std::string(1, test::Sep()) + "400");
  const ToolRun run = Run({"names", account_}, 0);
  EXPECT_EQ("number,name\n987654,\n100,\n200,\n300,\n", run.out);
  // Filled in as it is, it names nobody.
  const std::string blank = dir_.File("blank.csv");
  // The template goes back in unedited, header and blank rows included, so it must parse as a
  // names file.
  test::WriteFile(blank, run.out);
  EXPECT_EQ(Run({"stats", account_}, 0).out,
            Run({"stats", account_, "--names", blank}, 0).out);
}

// The window includes its start and excludes its end: the message at 2007-01-01 00:00:00 is kept,
// the one at 2008-01-01 00:00:00 is not. That leaves two messages of 100 and three of 200, the
// five that the export counts.
TEST_F(NamesWindowTest, TheWindowIsTheSameForEveryCommand) {
  const std::vector<std::string> window = {"--since",    "2007-01-01",
                                           "--until",    "2008-01-01 00:00",
                                           "--codepage", "1251"};
  // Appends the window to a command's arguments. With texts false the last two entries are
  // dropped, so --codepage and its value must stay at the end of the list.
  auto with = [&window](std::vector<std::string> args, bool texts = true) {
    args.insert(args.end(), window.begin(), window.end() - (texts ? 0 : 2));
    return args;
  };
  ToolRun run = Run(with({"stats", account_, "--format", "csv"}, false), 0);
  // Bytes are those of the stored texts, one per character in these code pages: the three messages
  // of 200 in January take 31 + 33 + 35 = 99.
  EXPECT_EQ(
      "contact,month,in,out,bytes,first,last\n"
      "100,2007-01,0,1,32,2007-01-01 00:00:00,2007-01-01 00:00:00\n"
      "100,2007-03,1,0,34,2007-03-05 12:00:00,2007-03-05 12:00:00\n"
      "200,2007-01,2,1,99,2007-01-18 12:00:00,2007-01-20 12:00:00\n",
      run.out);
  run = Run(with({"dump", account_ + "100"}), 0);
  EXPECT_EQ(
      "2007-01-01 00:00:00 out 987654 [1/4] С Новым годом! Всё хорошо у нас.\n"
      "2007-03-05 12:00:00 in  100 [1/4] Спасибо, увидимся весной в Москве.\n",
      run.out);
  // Each of the three words occurs in a different message of 100, dated 2006, 2007 and 2008, so a
  // single hit shows that both bounds cut.
  run = Run(with({"search", account_, "новым OR новый OR привет"}), 0);
  EXPECT_TRUE(Contains(run.out, "1 message found in 1 contact")) << run.out;
  const std::string json = dir_.path() + "json";
  run = Run(with({"export", account_, json, "--format", "json"}), 0);
  EXPECT_TRUE(Contains(run.out, "2 contacts exported (5 messages")) << run.out;
  // Export and dump must write the same JSON for a history under the same window.
  EXPECT_EQ(Run(with({"dump", account_ + "100", "--format", "json"}), 0).out,
            test::ReadFile(json + test::Sep() + "100.json"));

#if TOVALMERE_HAVE_SQLITE
  // An exported database is searched within the window too, by the times
  // it holds, with the names given.
  const std::string db = dir_.File("all.db");
  // The database is filled without a window, so the search below has to apply the bounds itself.
  Run({"export", account_, db, "--codepage", "1251"}, 0);
  run = Run(with({"search", "--db", db, "новым OR новый OR привет", "--names",
                  names_},
                 false),
            0);
  EXPECT_TRUE(
      Contains(run.out, "Вера (100) 2007-01-01 00:00:00 out С [[Новым]]"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "1 message found in 1 contact")) << run.out;
#endif

  // A bound alone; a date alone is midnight.
  run = Run({"stats", account_, "--since", "2008-01-01", "--format", "csv"}, 0);
  // The message at exactly midnight is counted, so the date alone stands for 00:00:00. The last
  // time of 200 is day 52.5 after 2008-01-01, which is noon on 22 February.
  EXPECT_EQ(
      "contact,month,in,out,bytes,first,last\n"
      "100,2008-01,0,1,31,2008-01-01 00:00:00,2008-01-01 00:00:00\n"
      "200,2008-02,1,0,34,2008-02-22 12:00:00,2008-02-22 12:00:00\n",
      run.out);

  // Covers a year alone, a day that doesn't exist and a raw day number, which is refused even
  // though histories store times that way. Equal bounds are refused too, since a window without
  // its end would hold nothing.
  const struct {
    std::vector<std::string> bounds;
    const char* err;
  } kBad[] = {
      {{"--since", "2007"}, "--since: bad time \"2007\""},
      {{"--until", "2007-02-30"}, "--until: bad time \"2007-02-30\""},
      {{"--since", "39083"}, "--since: bad time \"39083\""},
      {{"--since", "2008-01-01", "--until", "2008-01-01"},
       "--until: comes no later than --since"},
  };
  for (const auto& c : kBad) {
    std::vector<std::string> args = {"stats", account_};
    args.insert(args.end(), c.bounds.begin(), c.bounds.end());
    EXPECT_TRUE(Contains(Run(args, 2).err, c.err)) << c.err;
  }
}

// The history doesn't exist beforehand, so add has to create it, and a date without a time is
// stored as midnight.
TEST_F(NamesWindowTest, AddTakesADateAlone) {
  const std::string h = dir_.File("555");
  Run({"add", h, "--from", "555", "--time", "2024-03-06", "--text", "hi",
       "--codepage", "1252"},
      0);
  EXPECT_TRUE(Contains(Run({"dump", h, "--codepage", "1252"}, 0).out,
                       "2024-03-06 00:00:00 in  555 [1/4] hi"));
}

// The text of 300 is too short to settle its code page, so it alone gets a warning. The summary is
// matched only up to "1252 for ", which leaves the count there open.
TEST_F(NamesWindowTest, CodePageAutoTellsEachHistorysOwn) {
  test::WriteFile(account_ + "300",
                  History({{300, k2007_01_01, u"Ça va?", 1252}}));
  const std::string json = dir_.path() + "json";
  ToolRun run = Run(
      {"export", account_, json, "--format", "json", "--codepage", "auto"}, 0);
  EXPECT_TRUE(Contains(test::ReadFile(json + test::Sep() + "100.json"),
                       "Привет! Как твои дела сегодня?"));
  EXPECT_TRUE(Contains(test::ReadFile(json + test::Sep() + "200.json"),
                       "Café Müller öffnet um neun Uhr."));
  EXPECT_TRUE(
      Contains(run.err, account_ + "300: not sure of its code page, read as "))
      << run.err;
  EXPECT_TRUE(Contains(run.err,
                       "each history read in its own code page: 1251 for "
                       "1 history, 1252 for "))
      << run.err;
  EXPECT_FALSE(Contains(run.err, account_ + "100:")) << run.err;
  EXPECT_FALSE(Contains(run.err, account_ + "200:")) << run.err;
  // search reads each history in its own code page too.
  run = Run({"search", account_, "müller OR привет", "--codepage", "auto"}, 0);
  EXPECT_TRUE(Contains(run.out, "200 2007-01-18 12:00:00 in  Café [[Müller]]"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "100 2006-06-01 12:00:00 in  [[Привет]]"))
      << run.out;
  // A code page given is one for all.
  run = Run(
      {"export", account_, json, "--format", "json", "--codepage", "1251"}, 0);
  EXPECT_FALSE(Contains(run.err, "own code page")) << run.err;
  // Only the ASCII start of the word is checked, because the 1252 byte of "é" reads as a Cyrillic
  // letter in 1251.
  EXPECT_TRUE(Contains(test::ReadFile(json + test::Sep() + "200.json"), "Caf"));
}

}  // namespace
}  // namespace tovalmere
