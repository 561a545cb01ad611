// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The table of testing/search_cases.h through the scan and through
// search --db of an export of the same account; the browser tests put it
// through the HTML export's search box.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gtest/gtest.h"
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
    const std::vector<std::string> scan = {"search", account[c.codepage],
                                           c.query, "--codepage", cp,
                                           "--format", "json"};
    const std::vector<std::string> indexed = {"search", "--db", db[c.codepage],
                                              c.query, "--format", "json"};
    const ToolRun a = test::Tool(scan), b = test::Tool(indexed);
    ASSERT_EQ(0, a.status) << test::Describe(scan, a);
    ASSERT_EQ(0, b.status) << test::Describe(indexed, b);
    EXPECT_EQ(c.found, Labels(a, c.codepage)) << "scan: " << c.query;
    EXPECT_EQ(c.found, Labels(b, c.codepage)) << "--db: " << c.query;
  }
}

}  // namespace
}  // namespace tovalmere
