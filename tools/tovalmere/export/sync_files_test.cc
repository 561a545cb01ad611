// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/sync_files.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

// Enough files to be flushed on several threads; a failure is reported for
// the first file that fails in the caller's order, whichever thread met it.
TEST(SyncFilesTest, FlushesEveryFileAndNamesTheFirstThatFails) {
  test::TempDir dir;
  const std::string sub = dir.SubDir("pages");
  std::vector<std::string> files;
  for (int i = 0; i < 300; ++i) {
    files.push_back((i % 2 == 0 ? dir.path() : sub) + "f" + std::to_string(i));
    test::WriteFile(files.back(), "bytes " + std::to_string(i));
    DefaultFileSystem()->StartSyncFile(files.back());
  }
  const std::vector<std::string> folders = {dir.path(), sub};
  EXPECT_TRUE(SyncFiles(DefaultFileSystem(), files, folders).ok());

  for (int gone : {297, 151, 230}) test::RemoveFile(files[gone]);
  const Status s = SyncFiles(DefaultFileSystem(), files, folders);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.ToString().find(files[151]), std::string::npos) << s.ToString();
}

}  // namespace
}  // namespace tovalmere
