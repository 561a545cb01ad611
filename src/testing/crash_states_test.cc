// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/crash_states.h"

#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace tovalmere {
namespace test {
namespace {

// Checks the crash model against states worked out by hand. The table gives TornVersions old and
// new bytes and compares the whole list it returns. The other tests build a DiskState, pass it to
// CrashImages and look at the file names in each image. Those disks hold only synced nodes, so the
// images differ by the surviving name changes alone.
TEST(TornVersionsTest, Table) {
  const std::string z(1, '\0');
  struct Case {
    const char* what;
    std::string durable, now;
    std::vector<std::string> want;
    bool one_write = false;
  };
  const std::string old(512, 'o');
  const std::string rec(40, 'r');
  const std::string rec_torn = rec.substr(0, 20) + std::string(20, '\0');
  std::string big(1300, 'n');
  std::string torn = big;
  // The last block has 1300 - 1024 = 276 bytes, so its unwritten second half starts at 1024 + 138
  // = 1162.
  std::fill(torn.begin() + 1162, torn.end(), '\0');  // last block 1024..1299
  // Results are compared in the order TornVersions adds them, repeats dropped. For the three-block
  // file the halfway cut, 650, is rounded down to 512. For 40 bytes appended after 500 the cut,
  // 520, also becomes 512 and keeps 12 new bytes; the last block then holds 28 bytes, so zeros
  // start at 512 + 14 = 526 and 26 new bytes stay.
  const Case kCases[] = {
      {"new file of three blocks",
       "",
       big,
       {"", big, big.substr(0, 512), torn, std::string(1300, '\0')}},
      {"appended", "abc", "abcdef", {"abc", "abcdef", "abc" + z + z + z}},
      {"emptied and written again",
       "old content",
       "new",
       {"old content", "new", "", "n" + z + z, z + z + z}},
      {"emptied", "old", "", {"old", ""}},
      {"cut shorter", "abcdef", "abc", {"abcdef", "abc"}},
      {"written over in one block", "abcdef", "abXdef", {"abcdef", "abXdef"}},
      {"written over across two blocks",
       std::string(1024, 'o'),
       std::string(510, 'o') + "NNNN" + std::string(510, 'o'),
       {std::string(1024, 'o'),
        std::string(510, 'o') + "NNNN" + std::string(510, 'o'),
        std::string(510, 'o') + "NN" + std::string(512, 'o'),
        std::string(512, 'o') + "NN" + std::string(510, 'o')}},
      {"appended in a block of its own by two writes",
       old,
       old + rec,
       {old, old + rec, old + rec_torn, old + std::string(40, '\0')}},
      {"appended in a block of its own by one write",
       old,
       old + rec,
       {old, old + rec, old + std::string(40, '\0')},
       true},
      {"appended across two blocks by one write",
       old.substr(0, 500),
       old.substr(0, 500) + rec,
       {old.substr(0, 500), old.substr(0, 500) + rec,
        old.substr(0, 500) + rec.substr(0, 12),
        old.substr(0, 500) + rec.substr(0, 26) + std::string(14, '\0'),
        old.substr(0, 500) + std::string(40, '\0')},
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, TornVersions(c.durable, c.now, c.one_write));
  }
}

// n new files in one folder, each synced, none of the names durable.
DiskState NewNames(size_t n, bool journal) {
  DiskState disk;
  disk.journal = journal;
  disk.folders = {"/f/"};
  for (size_t i = 0; i < n; ++i) {
    FileNode node;
    // Equal bytes and durable keep the node out of the versions CrashImages combines, so a test
    // can count name sets directly.
    node.bytes = node.durable = "x";
    disk.nodes.push_back(node);
    // Each change touches a path of its own, so none needs another and, without a journal, any
    // subset may survive.
    disk.pending.push_back(
        {{{"/f/" + std::to_string(i), static_cast<int>(i)}}, "create"});
  }
  return disk;
}

std::set<size_t> Sizes(const std::vector<DiskImage>& images) {
  std::set<size_t> sizes;
  for (const DiskImage& image : images) sizes.insert(image.files.size());
  return sizes;
}

TEST(CrashImagesTest, AllWhenFew) {
  // Six independent names give 2^6 = 64 subsets, below the limit of 1000, so all of them are
  // returned.
  EXPECT_EQ(1u << 6, CrashImages(NewNames(6, false), 1000).size());
  // A journal keeps a prefix: none, 1, 2, ... 6 names.
  const auto prefixes = CrashImages(NewNames(6, true), 1000);
  EXPECT_EQ(7u, prefixes.size());
  // Seven images with seven different sizes mean that each prefix length occurs exactly once.
  EXPECT_EQ((std::set<size_t>{0, 1, 2, 3, 4, 5, 6}), Sizes(prefixes));
}

TEST(CrashImagesTest, AChoiceWhenMany) {
  const DiskState disk = NewNames(14, false);
  const auto images = CrashImages(disk, 40);
  // The states that must be included number 2 + 14 + 14 = 30, so they fit within the limit of 40.
  EXPECT_LE(images.size(), 40u);
  // All lost, all kept, each name alone and each one missing.
  std::set<std::set<std::string>> seen;
  for (const DiskImage& image : images) {
    std::set<std::string> names;
    for (const auto& entry : image.files) names.insert(entry.first);
    seen.insert(names);
  }
  std::set<std::string> all;
  for (size_t i = 0; i < 14; ++i) all.insert("/f/" + std::to_string(i));
  EXPECT_TRUE(seen.count({}));
  EXPECT_TRUE(seen.count(all));
  for (const std::string& name : all) {
    std::set<std::string> but = all;
    but.erase(name);
    EXPECT_TRUE(seen.count({name})) << name;
    EXPECT_TRUE(seen.count(but)) << name;
  }
  // The same choice every time.
  EXPECT_TRUE(images == CrashImages(disk, 40));
}

TEST(CrashImagesTest, ARenameSurvivesOnlyWithWhatItRenames) {
  DiskState disk;
  disk.folders = {"/f/"};
  FileNode node;
  node.bytes = node.durable = "n";
  disk.nodes.push_back(node);
  disk.pending.push_back({{{"/f/t", 0}}, "create t"});
  // The rename shares "/f/t" with the create and so depends on it. Its two paths change together,
  // so no state shows both names.
  disk.pending.push_back({{{"/f/t", kNoNode}, {"/f/h", 0}}, "rename t -> h"});
  std::set<std::vector<std::string>> states;
  for (const DiskImage& image : CrashImages(disk, 100)) {
    std::vector<std::string> names;
    for (const auto& entry : image.files) names.push_back(entry.first);
    states.insert(names);
  }
  EXPECT_EQ((std::set<std::vector<std::string>>{{}, {"/f/t"}, {"/f/h"}}),
            states);
}

}  // namespace
}  // namespace test
}  // namespace tovalmere
