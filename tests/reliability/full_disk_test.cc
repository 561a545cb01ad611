// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Operations that run out of disk space, on a small tmpfs the test mounts
// (as root; skipped otherwise): every file stays as it was, no working
// file is left, and the failure is reported. Linux only.

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/scramble.h"
#include "ops/add_message.h"
#include "ops/renum.h"
#include "ops/splicing.h"
#include "testing/fault_sweep.h"
#include "testing/host_calls.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::FolderState;

std::string History(int32_t contact, int32_t owner, double first_time, int n) {
  std::vector<test::Record> records;
  for (int i = 0; i < n; ++i) {
    const int32_t sender = i % 2 ? contact : owner;
    test::Record r{1, sender, first_time + i * 0.001, 4, std::string(300, 'd')};
    ScrambleText(&r.text[0], r.text.size(), sender);
    records.push_back(r);
  }
  return test::HistoryBytes(records);
}

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    disk_ = dir_.SubDir("disk");
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=256k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) {
      EXPECT_EQ(0, ::umount(disk_.c_str())) << std::strerror(errno);
    }
  }

  // Writes a file that leaves only about free_bytes of the disk free.
  void FillLeaving(size_t free_bytes) {
    struct statvfs st;
    ASSERT_EQ(0, ::statvfs(disk_.c_str(), &st));
    const size_t available = static_cast<size_t>(st.f_bavail) * st.f_frsize;
    ASSERT_GT(available, free_bytes);
    test::WriteFile(disk_ + "filler", std::string(available - free_bytes, 'f'));
  }

  test::TempDir dir_;
  std::string disk_;  // 256 KiB in all
  bool mounted_ = false;
};

TEST_F(FullDiskTest, AddMessage) {
  // 150 KB: its working copy does not fit beside it.
  test::WriteFile(disk_ + "123", History(123, 777, 39000, 440));
  FolderState before = test::ReadFolder(disk_);
  EXPECT_EQ(kAddFailed, test::HostAddMessage(DefaultFileSystem(), disk_ + "123",
                                             1, 777, 39000.0005, "new"));
  EXPECT_EQ("", test::OldOrNew(before, before, test::ReadFolder(disk_)));

  // Nothing but a new history's one record, on a disk with no room for it.
  FillLeaving(8 * 1024);
  before = test::ReadFolder(disk_);
  EXPECT_EQ(kAddFailed,
            test::HostAddMessage(DefaultFileSystem(), disk_ + "456", 1, 777,
                                 39000, std::string(20000, 't')));
  EXPECT_EQ("", test::OldOrNew(before, before, test::ReadFolder(disk_)));
}

TEST_F(FullDiskTest, Merges) {
  // The target folder on the small disk, with room for neither the copy
  // of 100 KB nor the merged file of 120 KB.
  const std::string from = dir_.SubDir("from");
  test::WriteFile(from + "100", History(100, 111, 39000, 300));
  test::WriteFile(from + "200", History(200, 111, 39000.0005, 181));
  test::WriteFile(disk_ + "200", History(200, 222, 39000, 180));
  FillLeaving(80 * 1024);
  const FolderState from_before = test::ReadFolder(from);
  const FolderState before = test::ReadFolder(disk_);

  std::string report;
  EXPECT_EQ(kSplicingOk,
            test::HostSplicing(DefaultFileSystem(), from, disk_, &report));
  EXPECT_EQ("100 - error: disk full\r\n200 - error: disk full\r\n\r\n", report);
  EXPECT_EQ("", test::OldOrNew(before, before, test::ReadFolder(disk_)));
  EXPECT_EQ("",
            test::OldOrNew(from_before, from_before, test::ReadFolder(from)));

  // ReNum beside them, with 60 KB of room.
  ASSERT_EQ(0, ::unlink((disk_ + "filler").c_str()));
  test::WriteFile(disk_ + "555", History(555, 200, 39000.0005, 180));
  FillLeaving(60 * 1024);
  const FolderState renum_before = test::ReadFolder(disk_);
  EXPECT_EQ(TOVALMERE_RENUM_NOT_WRITTEN,
            test::HostRenum(DefaultFileSystem(), disk_ + "555", disk_ + "200"));
  EXPECT_EQ(
      "", test::OldOrNew(renum_before, renum_before, test::ReadFolder(disk_)));
}

}  // namespace
}  // namespace tovalmere
