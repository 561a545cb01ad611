// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/file_util.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/file_system_wrapper.h"
#include "testing/fault_file_system.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

// Forwards to the platform and remembers what each open asked for.
class RecordingFileSystem final : public FileSystemWrapper {
 public:
  RecordingFileSystem() : FileSystemWrapper(DefaultFileSystem()) {}
  Status OpenExisting(const std::string& path, Access access, Share share,
                      std::unique_ptr<RawFile>* file) override {
    // Noted before the call goes on to the platform, so an open that fails is counted too.
    ++calls;
    last_access = access;
    last_share = share;
    return base()->OpenExisting(path, access, share, file);
  }

  int calls = 0;
  // These starting values differ from the kWrite and kReadWrite that the GetFileDosTime test
  // expects, so that test cannot pass without an open.
  Access last_access = Access::kRead;
  Share last_share = Share::kNone;
};

// Goes through all 3 x 4 = 12 pairs, so a value replaced by a fixed one, or swapped for another,
// shows up.
TEST(OpenExistingFileTest, OpensWithTheAccessAndSharingAskedFor) {
  test::TempDir dir;
  const std::string path = dir.File("f");
  test::WriteFile(path, "x");
  for (Access access : {Access::kRead, Access::kWrite, Access::kReadWrite}) {
    for (Share share :
         {Share::kNone, Share::kRead, Share::kWrite, Share::kReadWrite}) {
      SCOPED_TRACE("access " + std::to_string(static_cast<int>(access)) +
                   ", share " + std::to_string(static_cast<int>(share)));
      // Both are new for each pair: the count starts at 0, and no handle from an earlier pair is
      // still held when Share::kNone is asked for.
      RecordingFileSystem fs;
      std::unique_ptr<RawFile> file;
      ASSERT_TRUE(OpenExistingFile(&fs, path, access, share, &file).ok());
      ASSERT_NE(nullptr, file);
      EXPECT_EQ(1, fs.calls);
      EXPECT_EQ(access, fs.last_access);
      EXPECT_EQ(share, fs.last_share);
    }
  }
}

TEST(OpenExistingFileTest, MissingFileFails) {
  test::TempDir dir;
  std::unique_ptr<RawFile> file;
  EXPECT_FALSE(OpenExistingFile(DefaultFileSystem(), dir.File("none"),
                                Access::kReadWrite, Share::kReadWrite, &file)
                   .ok());
  EXPECT_EQ(nullptr, file);
}

// An MS-DOS time counts seconds in steps of two, so times within one step must give equal values
// and the next step another.
TEST(GetFileDosTimeTest, SameTwoSecondStepGivesTheSameValue) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const std::string a = dir.File("a"), b = dir.File("b"), c = dir.File("c");
  // Written before the times are set, since writing would change them again.
  for (const std::string& p : {a, b, c}) test::WriteFile(p, "x");
  // An even second of the file clock: the epochs the clocks count from, and
  // every UTC offset, lie on even seconds.
  auto now = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(a));
  // Also right for a negative count, where the remainder is 0 or -1: -7 becomes -7 + 1 = -6.
  auto even = now - std::chrono::seconds(now.time_since_epoch().count() % 2);
  fs::last_write_time(a, even);
  // The last millisecond of the step that begins at even; c, at two full seconds, is the first
  // moment of the next.
  fs::last_write_time(b, even + std::chrono::milliseconds(1999));
  fs::last_write_time(c, even + std::chrono::seconds(2));
  int32_t ta = GetFileDosTime(DefaultFileSystem(), a);
  // Without this, two failed calls would both give -1 and pass as equal.
  EXPECT_NE(-1, ta);
  EXPECT_EQ(ta, GetFileDosTime(DefaultFileSystem(), b));
  EXPECT_NE(ta, GetFileDosTime(DefaultFileSystem(), c));
}

TEST(GetFileDosTimeTest, OpensForWritingAndLetsOthersReadAndWrite) {
  test::TempDir dir;
  const std::string path = dir.File("f");
  test::WriteFile(path, "x");
  RecordingFileSystem fs;
  EXPECT_NE(-1, GetFileDosTime(&fs, path));
  EXPECT_EQ(Access::kWrite, fs.last_access);
  EXPECT_EQ(Share::kReadWrite, fs.last_share);
}

// Takes both ways to fail: the open itself, and asking for the time once the file is open.
TEST(GetFileDosTimeTest, NoTimeGivesMinusOne) {
  test::TempDir dir;
  EXPECT_EQ(-1, GetFileDosTime(DefaultFileSystem(), dir.File("none")));

  const std::string path = dir.File("f");
  test::WriteFile(path, "x");
  test::FaultFileSystem fs(DefaultFileSystem());
  fs.FailAt(test::Step::kDosTime, 1);
  EXPECT_EQ(-1, GetFileDosTime(&fs, path));
  // Shows that the -1 came from the time step and not from a failed open.
  EXPECT_TRUE(fs.fired());
  EXPECT_EQ(1, fs.steps(test::Step::kClose));  // closed all the same
}

TEST(GetFileDosTimeTest, ReadOnlyFileHasNoTime) {
  test::TempDir dir;
  // Where the read-only mark does not stop writing, the open would succeed and give a time.
  if (test::ReadOnlyIsIgnoredByHost(dir)) {
    GTEST_SKIP() << "this host lets the process write read-only files";
  }
  const std::string path = dir.File("f");
  test::WriteFile(path, "x");
  // Has to come after the write, which the mark would prevent.
  test::MakeReadOnly(path);
  // The file could still be read, but GetFileDosTime asks for write access and so gets no handle.
  EXPECT_EQ(-1, GetFileDosTime(DefaultFileSystem(), path));
}

}  // namespace
}  // namespace tovalmere
