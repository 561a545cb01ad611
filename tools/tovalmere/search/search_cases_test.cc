// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The table of testing/search_cases.h through the scan and through
// search --db of an export of the same account; the browser tests put it
// through the HTML export's search box.

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/scramble.h"
#include "testing/search_cases.h"
#include "testing/test_util.h"
#include "testing/tool_runner.h"

namespace tovalmere {
namespace {

using test::ToolRun;

// The labels of the messages a search printed as JSON, by spaces.
std::string Labels(const ToolRun& run, int codepage) {
  std::map<std::string, std::string> label_of;
  for (const test::SearchCaseMessage& m : test::SearchCaseMessages())
    if (m.codepage == codepage) label_of[m.text] = m.label;
  std::string labels;
  for (const auto& hit : nlohmann::json::parse(run.out)) {
    const auto it = label_of.find(hit["text"].get<std::string>());
    labels += (labels.empty() ? "" : " ") +
              (it == label_of.end() ? "?" + hit["text"].get<std::string>()
                                    : it->second);
  }
  return labels;
}

TEST(SearchCasesTest, TheScanAndTheDatabaseFindTheSameMessages) {
  test::TempDir dir;
  ASSERT_TRUE(test::WriteSearchCaseAccounts(dir.path() + "accounts"));
  std::map<int, std::string> account, db;
  for (int codepage : test::SearchCaseCodePages()) {
    const std::string cp = std::to_string(codepage);
    account[codepage] = dir.path() + "accounts" + test::Sep() + "cp" + cp;
    db[codepage] = dir.path() + "cp" + cp + ".db";
    const std::vector<std::string> args = {"export", account[codepage],
                                           db[codepage], "--codepage", cp};
    const ToolRun run = test::Tool(args);
    ASSERT_EQ(0, run.status) << test::Describe(args, run);
  }
  for (const test::SearchCase& c : test::SearchCases()) {
    const std::string cp = std::to_string(c.codepage);
    const std::vector<std::string> scan = {
        "search", account[c.codepage], c.query, "--codepage",
        cp,       "--format",          "json"};
    const std::vector<std::string> indexed = {
        "search", "--db", db[c.codepage], c.query, "--format", "json"};
    const ToolRun a = test::Tool(scan), b = test::Tool(indexed);
    // As grep: 1 when nothing is found.
    const int found = std::string(c.found).empty() ? 1 : 0;
    ASSERT_EQ(found, a.status) << test::Describe(scan, a);
    ASSERT_EQ(found, b.status) << test::Describe(indexed, b);
    EXPECT_EQ(c.found, Labels(a, c.codepage)) << "scan: " << c.query;
    EXPECT_EQ(c.found, Labels(b, c.codepage)) << "--db: " << c.query;
  }
}

// The longest text a record holds, where a backtracking engine recursed
// once a character or took exponential time: each expression ends, in
// the scan and through the database alike.
TEST(SearchCasesTest, ExpressionsOverTheLongestTextEnd) {
  test::TempDir dir;
  const std::string account = dir.SubDir("account");
  test::Record r;
  r.sender = 77;
  r.time = 45352.5;
  r.text = std::string(32769, 'a');
  ScrambleText(&r.text[0], r.text.size(), r.sender);
  {
    std::ofstream out(account + "77", std::ios::binary);
    out << test::HistoryBytes({r});
    ASSERT_TRUE(out.flush());
  }
  const std::string db = dir.path() + "long.db";
  ASSERT_EQ(0, test::Tool({"export", account, db}).status);
  const struct {
    const char* pattern;
    const char* matches;  // of the one message; null: none found
  } kCases[] = {
      {"a+", "[[0, 32769]]"},     {".*", "[[0, 32769]]"},
      {"(a+)+$", "[[0, 32769]]"}, {"(x+x+)+y", nullptr},
      {"a{5}b", nullptr},         {"A{1000}$", "[[31769, 1000]]"},
  };
  for (const auto& c : kCases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"search", account, "--regex", c.pattern,
                                   "--format", "json"},
          {"search", "--db", db, "--regex", c.pattern, "--format", "json"}}) {
      const ToolRun run = test::Tool(args);
      ASSERT_EQ(c.matches == nullptr ? 1 : 0, run.status)
          << test::Describe(args, run);
      const nlohmann::json hits = nlohmann::json::parse(run.out);
      if (c.matches == nullptr) {
        EXPECT_EQ(0u, hits.size()) << test::Describe(args, run);
        continue;
      }
      ASSERT_EQ(1u, hits.size()) << test::Describe(args, run);
      EXPECT_EQ(nlohmann::json::parse(c.matches), hits[0]["matches"])
          << test::Describe(args, run);
    }
  }
  // A bad expression is a usage error, before anything is read.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"search", account, "--regex", "(a"},
        {"search", "--db", db, "--regex", "a**+["}}) {
    const ToolRun run = test::Tool(args);
    EXPECT_EQ(2, run.status) << test::Describe(args, run);
    EXPECT_TRUE(test::Contains(run.err, "tovalmere: bad regular expression: "))
        << test::Describe(args, run);
    EXPECT_EQ("", run.out);
  }
}

}  // namespace
}  // namespace tovalmere
