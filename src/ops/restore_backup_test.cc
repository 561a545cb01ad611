// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/restore_backup.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/scramble.h"
#include "testing/mem_file_system.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

// Scrambles the text in place with the sender as key, so equal arguments give byte-identical
// records. The tests rely on this: a message built once for the backup and again for the history
// counts as the same one.
test::Record Msg(int32_t sender, double time, const std::string& plain) {
  test::Record r{1, sender, time, 4, plain};
  ScrambleText(&r.text[0], r.text.size(), sender);
  return r;
}

TEST(HistoryOfBackupTest, GivesTheHistoryOfEveryNameABackupGets) {
  // A backup's name is the history's name, then ".bak", then digits or nothing. Something must
  // stand before ".bak", and a letter or further suffix after it rules the name out.
  const struct {
    const char* name;
    const char* history;  // nullptr: no backup's name
  } kCases[] = {
      {"42.bak", "42"},         {"a/42.bak7", "a/42"}, {"42.bak12", "42"},
      {"42", nullptr},          {".bak", nullptr},     {"42.bakx", nullptr},
      {"42.bak1.tmp", nullptr}, {"42.ba", nullptr},
  };
  for (const auto& c : kCases) {
    std::string history;
    const bool is = HistoryOfBackup(c.name, &history);
    EXPECT_EQ(c.history != nullptr, is) << c.name;
    if (is) {
      EXPECT_EQ(c.history, history) << c.name;
    }
  }
  // Each name FreeBackupName gives is one.
  test::MemFileSystem fs(test::Durability::kPosix);
  test::DiskImage image;
  image.folders = {"/h/"};
  // With the plain ".bak" name taken, FreeBackupName has to go on to a numbered one, which must
  // map back to the same history.
  image.files["/h/5.bak"] = test::FileImage{"x", 0, false};
  fs.Load(image);
  std::string history;
  ASSERT_TRUE(HistoryOfBackup(FreeBackupName(&fs, "/h/5"), &history));
  EXPECT_EQ("/h/5", history);
}

class RestoreBackupTest : public ::testing::Test {
 protected:
  RestoreBackupTest() : fs_(test::Durability::kPosix) {
    // The two histories share "old one". "old two" is only in the backup, and its time of 39000.1
    // lies between the later history's 39000.0 and 39001.0, so a merge has to insert it in the
    // middle, not append it.
    backup_ = test::HistoryBytes(
        {Msg(5, 39000.0, "old one"), Msg(7, 39000.1, "old two")});
    later_ = test::HistoryBytes(
        {Msg(5, 39000.0, "old one"), Msg(7, 39001.0, "later")});
  }
  // Writes backup_ and later_ as they stand at the call, so a test that changes either must do so
  // first.
  void Load(bool with_history) {
    test::DiskImage image;
    image.folders = {"/h/"};
    image.files["/h/5.bak"] = test::FileImage{backup_, 0, false};
    if (with_history) image.files["/h/5"] = test::FileImage{later_, 0, false};
    fs_.Load(image);
  }
  // A missing file gives a marker instead of an empty string, so it can't pass for an empty file.
  std::string Bytes(const std::string& path) {
    const test::DiskImage live = fs_.Live();
    auto it = live.files.find(path);
    return it == live.files.end() ? "(missing)" : it->second.bytes;
  }

  test::MemFileSystem fs_;
  std::string backup_, later_;
};

TEST_F(RestoreBackupTest, AMissingHistoryIsMadeFromTheBackup) {
  Load(false);
  const RestoreOutcome r = RestoreBackup(&fs_, "/h/5.bak", "/h/5");
  ASSERT_EQ(RestoreOutcome::kMadeAnew, r.kind) << r.status.ToString();
  EXPECT_EQ(backup_, Bytes("/h/5"));
  EXPECT_EQ(backup_, Bytes("/h/5.bak"));
  // The backup and the new history; the working copy was renamed into place, not left beside them.
  EXPECT_EQ(2u, fs_.Live().files.size());
}

TEST_F(RestoreBackupTest, TheBackupIsMergedInAndTheHistoryKept) {
  Load(true);
  const RestoreOutcome r = RestoreBackup(&fs_, "/h/5.bak", "/h/5");
  ASSERT_EQ(RestoreOutcome::kMerged, r.kind) << r.status.ToString();
  EXPECT_EQ(1, r.added);
  EXPECT_EQ(1, r.filtered);
  // The backup being restored already holds "/h/5.bak", so the old history is kept under the next
  // name.
  EXPECT_EQ("/h/5.bak1", r.kept);
  EXPECT_EQ(later_, Bytes("/h/5.bak1"));
  EXPECT_EQ(backup_, Bytes("/h/5.bak"));
  EXPECT_EQ(test::HistoryBytes({Msg(5, 39000.0, "old one"),
                                Msg(7, 39000.1, "old two"),
                                Msg(7, 39001.0, "later")}),
            Bytes("/h/5"));
  // No working file or backup of the scratch copy is left.
  EXPECT_EQ(3u, fs_.Live().files.size());
}

TEST_F(RestoreBackupTest, ABackupThatAddsNothingLeavesNoNewBackup) {
  // The history already holds every message of the backup, and one more.
  later_ = test::HistoryBytes({Msg(5, 39000.0, "old one"),
                               Msg(7, 39000.1, "old two"),
                               Msg(7, 39001.0, "later")});
  Load(true);
  const RestoreOutcome r = RestoreBackup(&fs_, "/h/5.bak", "/h/5");
  ASSERT_EQ(RestoreOutcome::kMerged, r.kind) << r.status.ToString();
  EXPECT_EQ(0, r.added);
  EXPECT_EQ(2, r.filtered);
  // The history was first kept as "/h/5.bak1", then that copy was removed once nothing was added,
  // the merge left no backups and the bytes compared equal.
  EXPECT_EQ("", r.kept);
  EXPECT_EQ(later_, Bytes("/h/5"));
  EXPECT_EQ(backup_, Bytes("/h/5.bak"));
  EXPECT_EQ("(missing)", Bytes("/h/5.bak1"));
  EXPECT_EQ(2u, fs_.Live().files.size());
}

}  // namespace
}  // namespace tovalmere
