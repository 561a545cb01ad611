// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// renum into a number that has no history yet, run in the process over a
// file system that fails each of its steps in turn: the new history is
// made whole or not at all.

#include <CLI/CLI.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "gtest/gtest.h"
#include "history/scramble.h"
#include "testing/fault_file_system.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::FaultFileSystem;
using test::Step;

int RunRenum(FileSystem* fs, const std::string& a, const std::string& b,
             std::string* err) {
  CLI::App app;
  CommandRun run = AddRenumCommand(app.add_subcommand("renum"));
  app.parse(
      std::vector<std::string>{b, a, "renum"});  // CLI11 takes them reversed
  std::ostringstream out, errors;
  Console console{&out, &errors};
  const int status = run(fs, &console);
  *err = errors.str();
  return status;
}

std::string Record(int32_t sender, double time, std::string text) {
  test::Record r;
  r.sender = sender;
  r.time = time;
  ScrambleText(&text[0], text.size(), sender, kScrambleInitialState);
  r.text = text;
  return test::RecordBytes(r);
}

TEST(RenumCommandTest, NewHistoryIsMadeWholeOrNotAtAll) {
  const std::string a_bytes =
      Record(111, 39512.5, "from 111") + Record(987654, 39513, "to 111");
  std::string made;  // the new history when nothing fails
  int steps = 0;
  {
    test::TempDir dir;
    test::WriteFile(dir.File("111"), a_bytes);
    FaultFileSystem fs(DefaultFileSystem());
    std::string err;
    ASSERT_EQ(0, RunRenum(&fs, dir.File("111"), dir.File("222"), &err)) << err;
    steps = fs.steps();
    made = test::ReadFile(dir.File("222"));
  }
  EXPECT_EQ(Record(222, 39512.5, "from 111") + Record(987654, 39513, "to 111"),
            made);

  for (int n = 1; n <= steps; ++n) {
    test::TempDir dir;
    test::WriteFile(dir.File("111"), a_bytes);
    FaultFileSystem fs(DefaultFileSystem());
    fs.FailAt(Step::kAny, n);
    std::string err;
    const int status = RunRenum(&fs, dir.File("111"), dir.File("222"), &err);
    const std::string failed = fs.log().empty() ? "" : fs.log()[n - 1];
    EXPECT_EQ(a_bytes, test::ReadFile(dir.File("111"))) << failed;
    if (status == 0) {
      EXPECT_EQ(made, test::ReadFile(dir.File("222"))) << failed;
    } else {
      EXPECT_EQ(1, status) << failed;
      EXPECT_EQ(std::vector<std::string>({"111"}), dir.Names())
          << failed << "\n"
          << err;
      EXPECT_NE("", err) << failed;
    }
  }
}

}  // namespace
}  // namespace tovalmere
