// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/scan_history_folders.h"

#include <algorithm>
#include <random>

#include "gtest/gtest.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

std::string History(int32_t sender) {
  return test::RecordBytes({1, sender, 40000.0, 4, "hi"});
}

std::vector<std::string> Names(const std::vector<HistFileArr>& list) {
  std::vector<std::string> names;
  for (const auto& r : list) names.push_back(r.FileName);
  return names;
}

TEST(ScanHistoryFoldersTest, KeepsOnlyHistoryFilesInListingOrder) {
  test::TempDir dir;
  std::string src = dir.SubDir("src"), dst = dir.SubDir("dst");
  for (const char* name :
       {"123.txt", "abc", "12a", ".5", "0042", "77", "5", "300"}) {
    test::WriteFile(src + name, History(5));
  }
  test::WriteFile(src + "9", "\xFF\xFF");  // shorter than four bytes
  test::WriteFile(src + "10", test::Le32(-2) + "xxxx");  // another kind
  test::WriteFile(src + "11",
                  test::Le32(-3) + "protected");  // a protected history
  dir.SubDir("src" + std::string(1, test::Sep()) + "12");  // a folder
  std::vector<HistFileArr> list;
  ASSERT_TRUE(ScanHistoryFolders(DefaultFileSystem(), src, dst, &list).ok());
  std::vector<std::string> want = {"0042", "11", "300", "5", "77"};
  EXPECT_EQ(want, Names(list));
  for (const auto& r : list) {
    EXPECT_EQ(src, r.FolderPath);
    EXPECT_EQ(1, r.Presence);
    EXPECT_EQ(r.FileName == "11" ? 13 : 39, r.FileSize);
  }
}

TEST(ScanHistoryFoldersTest, MarksPresentAndIdenticalRows) {
  test::TempDir dir;
  std::string src = dir.SubDir("src"), dst = dir.SubDir("dst");
  for (const char* name : {"1", "2", "3", "4"})
    test::WriteFile(src + name, History(5));
  test::WriteFile(dst + "2", History(5) + History(5));  // other size
  test::WriteFile(dst + "4", "not a history");  // does not count as present
  ASSERT_TRUE(DefaultFileSystem()
                  ->Copy(src + "3", dst + "3")
                  .ok());                   // same size and time
  test::WriteFile(dst + "99", History(7));  // only in the target
  std::vector<HistFileArr> list;
  ASSERT_TRUE(ScanHistoryFolders(DefaultFileSystem(), src, dst, &list).ok());
  ASSERT_EQ(4u, list.size());
  EXPECT_EQ(1, list[0].Presence);
  EXPECT_EQ(2, list[1].Presence);
  EXPECT_EQ(0, list[1].Identical);
  EXPECT_EQ(2, list[2].Presence);
  EXPECT_EQ(1, list[2].Identical);
  EXPECT_EQ(1, list[3].Presence);
}

TEST(ScanHistoryFoldersTest, NameTreeFindsEveryRowByByteOrder) {
  test::TempDir dir;
  std::string src = dir.SubDir("src"), dst = dir.SubDir("dst");
  std::mt19937 rng(3);
  std::vector<std::string> names = {"100", "99", "12", "123", "1", "0", "00"};
  for (int i = 0; i < 150; ++i) names.push_back(std::to_string(rng() % 100000));
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const auto& n : names) test::WriteFile(src + n, History(5));
  std::vector<HistFileArr> list;
  ASSERT_TRUE(ScanHistoryFolders(DefaultFileSystem(), src, dst, &list).ok());
  ASSERT_EQ(names.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(static_cast<int>(i), FindHistFile(list, list[i].FileName));
    // Every left child sorts before its parent, every right child after.
    if (list[i].LeftChild > 0) {
      EXPECT_LT(list[list[i].LeftChild].FileName, list[i].FileName);
    }
    if (list[i].RightChild > 0) {
      EXPECT_GT(list[list[i].RightChild].FileName, list[i].FileName);
    }
    // Digit names list in byte order, and a walk down the tree hangs each
    // row right of the one before.
    EXPECT_EQ(0, list[i].LeftChild);
    EXPECT_EQ(i + 1 < list.size() ? static_cast<int32_t>(i + 1) : 0,
              list[i].RightChild);
  }
  EXPECT_EQ(-1, FindHistFile(list, "1000000"));
}

TEST(ScanHistoryFoldersTest, AFolderThatCannotBeListedFails) {
  test::TempDir dir;
  std::string src = dir.SubDir("src");
  test::WriteFile(src + "1", History(5));
  std::vector<HistFileArr> list;
  EXPECT_FALSE(ScanHistoryFolders(DefaultFileSystem(),
                                  dir.File("none") + test::Sep(), src, &list)
                   .ok());
  EXPECT_FALSE(ScanHistoryFolders(DefaultFileSystem(), src,
                                  dir.File("none") + test::Sep(), &list)
                   .ok());
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace tovalmere
