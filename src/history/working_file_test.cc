// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/working_file.h"

#include "gtest/gtest.h"
#include "testing/fault_file_system.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::FaultFileSystem;
using test::Step;

TEST(WorkingFileTest, CommitPutsTheNewContentInPlace) {
  test::TempDir dir;
  const std::string target = dir.File("42");
  test::WriteFile(target, "old content");
  {
    WorkingFile w(DefaultFileSystem(), target, ".tmp");
    ASSERT_TRUE(w.Create().ok());
    w.file()->Append("new", 3);
    ASSERT_TRUE(w.Commit().ok());
  }
  EXPECT_EQ("new", test::ReadFile(target));
  EXPECT_FALSE(test::FileExists(target + ".tmp"));
}

TEST(WorkingFileTest, AnyFailureLeavesTheTargetAsItWasAndNoWorkingFile) {
  test::TempDir dir;
  const std::string target = dir.File("42");
  FaultFileSystem fs(DefaultFileSystem());
  for (Step step : {Step::kWrite, Step::kSync, Step::kClose, Step::kReplace}) {
    SCOPED_TRACE(test::StepName(step));
    test::WriteFile(target, "old content");
    WorkingFile w(&fs, target, ".tmp");
    ASSERT_TRUE(w.Create().ok());
    fs.FailAt(step, 1);
    w.file()->Append("new", 3);
    const bool committed = w.Commit().ok();
    EXPECT_TRUE(fs.fired());
    // Where a working file is put in place while open, it is closed after:
    // its bytes are on the disk by then, and a failed close loses nothing.
    EXPECT_EQ(step == Step::kClose && fs.ReplacesOpenFiles(), committed);
    EXPECT_EQ(committed ? "new" : "old content", test::ReadFile(target));
    EXPECT_FALSE(test::FileExists(target + ".tmp"));
  }
}

TEST(WorkingFileTest, KeptOrDroppedWorkingFiles) {
  test::TempDir dir;
  const std::string target = dir.File("42");
  test::WriteFile(target, "old");
  {
    WorkingFile w(DefaultFileSystem(), target, ".ttt");
    ASSERT_TRUE(w.Create().ok());
    w.file()->Append("part", 4);
    w.Keep();
  }
  EXPECT_EQ("part", test::ReadFile(target + ".ttt"));
  {
    WorkingFile w(DefaultFileSystem(), target,
                  ".ttt");  // replaces the left-over one
    ASSERT_TRUE(w.Create().ok());
  }  // dropped without a commit
  EXPECT_FALSE(test::FileExists(target + ".ttt"));
  EXPECT_EQ("old", test::ReadFile(target));
}

}  // namespace
}  // namespace tovalmere
