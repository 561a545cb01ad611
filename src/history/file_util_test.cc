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
#include "testing/fault_file_system.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

TEST(TextToIntTest, Cases) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {
      {"123", 123},
      {"  42", 42},
      {"-7", -7},
      {"+7", 7},
      {"$1F", 31},
      {"x1f", 31},
      {"X1f", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"05", 5},
      {"0", 0},
      {"12ab", 12},
      {"-12x", 12},  // ended early: the sign is dropped
      {"123.old", 123},
      {"12 ", 12},
      {"$1g", 1},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+", 0},
      {"0x", 0},
      {"$", 0},
      {"abc", 0},
      {"- 5", 0},
      {"\t5", 0},  // only code 32 is a blank
      // Digits accumulate modulo 2^32, read as a signed value.
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"4294967295", -1},
      {"4294967296", 0},
      {"4294967419", 123},
      {"$FFFFFFFF", -1},
      {"0x100000001", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, TextToInt(c.text)) << '"' << c.text << '"';
  }
}

TEST(LastPathPartTest, Cases) {
  struct Case {
    const char* text;
    char sep;
    const char* want;
  } cases[] = {
      {"C:\\h\\123", '\\', "123"},
      {"123", '\\', "123"},
      {"C:\\h\\", '\\', "C:\\h\\"},
      {"", '\\', ""},
      {"a/b", '\\', "a/b"},  // the other platform's separator is a character
      {"/h/123", '/', "123"},
      {"/h/", '/', "/h/"},
      {"a\\b", '/', "a\\b"},
      {"/h/123.old", '/', "123.old"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, LastPathPart(c.text, c.sep)) << '"' << c.text << "\" split at " << c.sep;
  }
}

TEST(IsAllDigitsTest, Cases) {
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"", true}, {"007", true}, {"0123456789", true}, {"12a", false},
      {" 12", false}, {"12.", false}, {"-1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, IsAllDigits(c.text)) << '"' << c.text << '"';
  }
}

// Forwards to the platform and remembers what each call asked for.
class RecordingFileSystem final : public FileSystem {
 public:
  char Separator() const override { return base_->Separator(); }
  Status OpenExisting(const std::string& path, Access access, Share share,
                      std::unique_ptr<RawFile>* file) override {
    ++calls;
    last_access = access;
    last_share = share;
    return base_->OpenExisting(path, access, share, file);
  }
  Status Create(const std::string& path, std::unique_ptr<RawFile>* file) override {
    ++calls;
    return base_->Create(path, file);
  }
  bool Exists(const std::string& path) override {
    ++calls;
    return base_->Exists(path);
  }
  Status List(const std::string& folder, std::vector<std::string>* names) override {
    ++calls;
    return base_->List(folder, names);
  }
  Status Copy(const std::string& from, const std::string& to) override {
    ++calls;
    return base_->Copy(from, to);
  }
  Status Replace(const std::string& from, const std::string& to) override {
    ++calls;
    return base_->Replace(from, to);
  }
  Status Remove(const std::string& path) override {
    ++calls;
    return base_->Remove(path);
  }

  int calls = 0;
  Access last_access = Access::kRead;
  Share last_share = Share::kNone;

 private:
  FileSystem* base_ = DefaultFileSystem();
};

TEST(OpenExistingFileTest, ModeSelectsAccessAndSharing) {
  test::TempDir dir;
  const std::string path = dir.File("f");
  test::WriteFile(path, "x");
  struct Case {
    uint32_t mode;
    Access access;
    Share share;
  } cases[] = {
      {0x00, Access::kRead, Share::kNone},
      {0x01, Access::kWrite, Share::kNone},
      {0x02, Access::kReadWrite, Share::kNone},
      {0x10, Access::kRead, Share::kNone},
      {0x20, Access::kRead, Share::kRead},
      {0x30, Access::kRead, Share::kWrite},
      {0x40, Access::kRead, Share::kReadWrite},
      {0x41, Access::kWrite, Share::kReadWrite},
      {0x42, Access::kReadWrite, Share::kReadWrite},
      // Bits 2-3 and 8 and above are ignored.
      {0x4E, Access::kReadWrite, Share::kReadWrite},
      {0xF21, Access::kWrite, Share::kRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    RecordingFileSystem fs;
    std::unique_ptr<RawFile> file;
    ASSERT_TRUE(OpenExistingFile(&fs, path, c.mode, &file).ok());
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(1, fs.calls);
    EXPECT_EQ(c.access, fs.last_access);
    EXPECT_EQ(c.share, fs.last_share);
  }
}

TEST(OpenExistingFileTest, InvalidModeTouchesNothing) {
  test::TempDir dir;
  const std::string path = dir.File("f");
  test::WriteFile(path, "x");
  for (uint32_t mode : {0x03u, 0x43u, 0x50u, 0x52u, 0xF0u, 0xF3u}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    RecordingFileSystem fs;
    std::unique_ptr<RawFile> file;
    EXPECT_FALSE(OpenExistingFile(&fs, path, mode, &file).ok());
    EXPECT_EQ(nullptr, file);
    EXPECT_EQ(0, fs.calls);
  }
}

TEST(OpenExistingFileTest, MissingFileFails) {
  test::TempDir dir;
  std::unique_ptr<RawFile> file;
  EXPECT_FALSE(OpenExistingFile(DefaultFileSystem(), dir.File("none"), 0x42, &file).ok());
  EXPECT_EQ(nullptr, file);
}

TEST(GetFileDosTimeTest, SameTwoSecondStepGivesTheSameValue) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const std::string a = dir.File("a"), b = dir.File("b"), c = dir.File("c");
  for (const std::string& p : {a, b, c}) test::WriteFile(p, "x");
  // An even second of the file clock: the epochs the clocks count from, and
  // every UTC offset, lie on even seconds.
  auto now = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(a));
  auto even = now - std::chrono::seconds(now.time_since_epoch().count() % 2);
  fs::last_write_time(a, even);
  fs::last_write_time(b, even + std::chrono::milliseconds(1999));
  fs::last_write_time(c, even + std::chrono::seconds(2));
  int32_t ta = GetFileDosTime(DefaultFileSystem(), a);
  EXPECT_NE(-1, ta);
  EXPECT_EQ(ta, GetFileDosTime(DefaultFileSystem(), b));
  EXPECT_NE(ta, GetFileDosTime(DefaultFileSystem(), c));
}

TEST(GetFileDosTimeTest, NoTimeGivesMinusOne) {
  test::TempDir dir;
  EXPECT_EQ(-1, GetFileDosTime(DefaultFileSystem(), dir.File("none")));

  const std::string path = dir.File("f");
  test::WriteFile(path, "x");
  test::FaultFileSystem fs(DefaultFileSystem());
  fs.FailAt(test::Step::kDosTime, 1);
  EXPECT_EQ(-1, GetFileDosTime(&fs, path));
  EXPECT_TRUE(fs.fired());
  EXPECT_EQ(1, fs.steps(test::Step::kClose));  // closed all the same
}

TEST(GetFileDosTimeTest, ReadOnlyFileHasNoTime) {
  test::TempDir dir;
  if (test::ReadOnlyIsIgnoredByHost(dir)) {
    GTEST_SKIP() << "this host lets the process write read-only files";
  }
  const std::string path = dir.File("f");
  test::WriteFile(path, "x");
  test::MakeReadOnly(path);
  EXPECT_EQ(-1, GetFileDosTime(DefaultFileSystem(), path));
}

}  // namespace
}  // namespace tovalmere
