// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "platform/buffered_file.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/fault_file_system.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::FaultFileSystem;
using test::Step;

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  std::mt19937 rng(7);
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(BufferedFileTest, RandomReadsAndStepsBackSeeTheFileBytes) {
  test::TempDir dir;
  const std::string data = Pattern(3 * BufferedFile::kBufferSize + 123);
  test::WriteFile(dir.File("f"), data);
  BufferedFile f;
  ASSERT_TRUE(BufferedFile::OpenExisting(DefaultFileSystem(), dir.File("f"), &f).ok());
  EXPECT_EQ(static_cast<int64_t>(data.size()), f.Size());
  std::mt19937 rng(1);
  char buf[40000];
  for (int i = 0; i < 2000; ++i) {
    int64_t at = rng() % (data.size() + 10);
    size_t n = rng() % 2 ? 37 : rng() % sizeof buf;
    f.Seek(at);
    size_t got = f.Read(buf, n);
    size_t want = at >= static_cast<int64_t>(data.size())
                      ? 0 : std::min(n, data.size() - static_cast<size_t>(at));
    ASSERT_EQ(want, got) << "at " << at << " n " << n;
    ASSERT_EQ(data.substr(std::min<size_t>(at, data.size()), want), std::string(buf, got));
    // The resynchronising step: back 36 bytes after a 37-byte read.
    if (got == 37) {
      f.Seek(f.Position() - 36);
      ASSERT_EQ(1u, f.Read(buf, 1));
      ASSERT_EQ(data[at + 1], buf[0]);
    }
  }
  EXPECT_TRUE(f.status().ok());
}

TEST(BufferedFileTest, PeekShowsTheBytesAtThePositionWithoutMovingIt) {
  test::TempDir dir;
  const std::string data = Pattern(2 * BufferedFile::kBufferSize + 50);
  test::WriteFile(dir.File("f"), data);
  BufferedFile f;
  ASSERT_TRUE(BufferedFile::OpenExisting(DefaultFileSystem(), dir.File("f"), &f).ok());
  std::mt19937 rng(3);
  for (int i = 0; i < 500; ++i) {
    // Near the buffer's end the bytes held run short of want: read anew.
    const int64_t at = i % 2 ? rng() % (data.size() + 5)
                             : BufferedFile::kBufferSize - rng() % 40;
    const size_t want = 1 + rng() % 64;
    f.Seek(at);
    const char* bytes = nullptr;
    const size_t held = f.Peek(want, &bytes);
    ASSERT_EQ(at, f.Position());
    const size_t left = at >= static_cast<int64_t>(data.size()) ? 0 : data.size() - at;
    ASSERT_GE(held, std::min(want, left)) << "at " << at;
    ASSERT_LE(held, left);
    ASSERT_EQ(data.substr(std::min<size_t>(at, data.size()), held), std::string(bytes, held));
  }
  EXPECT_TRUE(f.status().ok());
}

TEST(BufferedFileTest, ReadingRecordHeadsCostsNoSystemCallEach) {
  test::TempDir dir;
  test::WriteFile(dir.File("f"), Pattern(37 * 1000));
  FaultFileSystem fs(DefaultFileSystem());
  BufferedFile f;
  ASSERT_TRUE(BufferedFile::OpenExisting(&fs, dir.File("f"), &f).ok());
  fs.Reset();
  char head[37];
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(37u, f.Read(head, 37));
    f.Seek(f.Position() - 36);  // and one byte on
    f.Seek(f.Position() + 36);
  }
  EXPECT_LE(fs.steps(Step::kRead), 2);
}

TEST(BufferedFileTest, WritesLandInOrderAndReadBack) {
  test::TempDir dir;
  BufferedFile f;
  ASSERT_TRUE(BufferedFile::Create(DefaultFileSystem(), dir.File("w"), &f).ok());
  const std::string big = Pattern(BufferedFile::kBufferSize * 2 + 5);
  std::string want;
  for (int i = 0; i < 50; ++i) {
    std::string piece = big.substr(i * 97, 37 + i);
    f.Write(piece.data(), piece.size());
    want += piece;
  }
  f.Write(big.data(), big.size());  // larger than the buffer
  want += big;
  EXPECT_EQ(static_cast<int64_t>(want.size()), f.Size());
  // Reading after writing sees the written bytes.
  f.Seek(10);
  char buf[20];
  ASSERT_EQ(20u, f.Read(buf, 20));
  EXPECT_EQ(want.substr(10, 20), std::string(buf, 20));
  ASSERT_TRUE(f.Flush().ok());
  ASSERT_TRUE(f.Close().ok());
  EXPECT_EQ(want, test::ReadFile(dir.File("w")));
}

TEST(BufferedFileTest, MixedReadsWritesAndSeeksMatchAModel) {
  test::TempDir dir;
  std::string model = Pattern(BufferedFile::kBufferSize + 777);
  test::WriteFile(dir.File("m"), model);
  BufferedFile f;
  ASSERT_TRUE(BufferedFile::OpenExisting(DefaultFileSystem(), dir.File("m"), &f).ok());
  std::mt19937 rng(11);
  const std::string bytes = Pattern(3 * BufferedFile::kBufferSize);
  std::vector<char> buf(3 * BufferedFile::kBufferSize);
  int64_t pos = 0;
  for (int i = 0; i < 1500; ++i) {
    // Sizes around records and around the buffer's, which cross its ends.
    const size_t n = rng() % 8 == 0 ? rng() % (2 * BufferedFile::kBufferSize + 10)
                                    : rng() % 200;
    switch (rng() % 6) {
      case 0:
        pos = static_cast<int64_t>(rng() % (model.size() + 50));
        f.Seek(pos);
        break;
      case 1:
      case 2: {
        // Sometimes a run of record-sized writes that fills the buffer.
        for (int run = rng() % 3 == 0 ? 1500 : 1; run > 0; --run) {
          const size_t len = run > 1 ? 37 + rng() % 120 : n;
          const size_t at = rng() % (bytes.size() - len + 1);
          f.Write(bytes.data() + at, len);
          if (model.size() < static_cast<size_t>(pos) + len) model.resize(pos + len, '\0');
          model.replace(static_cast<size_t>(pos), len, bytes, at, len);
          pos += static_cast<int64_t>(len);
        }
        break;
      }
      default: {
        const size_t got = f.Read(buf.data(), n);
        const size_t left = static_cast<size_t>(pos) < model.size() ? model.size() - pos : 0;
        ASSERT_EQ(std::min(n, left), got) << "step " << i;
        ASSERT_EQ(model.substr(std::min<size_t>(pos, model.size()), got),
                  std::string(buf.data(), got)) << "step " << i;
        pos += static_cast<int64_t>(got);
        break;
      }
    }
    ASSERT_EQ(pos, f.Position());
    ASSERT_EQ(static_cast<int64_t>(model.size()), f.Size());
  }
  ASSERT_TRUE(f.Close().ok());
  EXPECT_EQ(model, test::ReadFile(dir.File("m")));
}

TEST(BufferedFileTest, FailuresAreStickyAndReachClose) {
  test::TempDir dir;
  test::WriteFile(dir.File("f"), Pattern(100));
  FaultFileSystem fs(DefaultFileSystem());
  {
    BufferedFile f;
    ASSERT_TRUE(BufferedFile::OpenExisting(&fs, dir.File("f"), &f).ok());
    fs.FailAt(Step::kRead, 1);
    char buf[10];
    EXPECT_EQ(0u, f.Read(buf, 10));
    EXPECT_FALSE(f.status().ok());
    fs.Reset();
    EXPECT_EQ(0u, f.Read(buf, 10)) << "no read after a failure";
    EXPECT_FALSE(f.Close().ok());
  }
  for (Step step : {Step::kWrite, Step::kSync}) {
    SCOPED_TRACE(test::StepName(step));
    BufferedFile f;
    ASSERT_TRUE(BufferedFile::Create(&fs, dir.File("g"), &f).ok());
    fs.FailAt(step, 1);
    f.Write("abc", 3);
    EXPECT_FALSE(f.Flush().ok());
    EXPECT_FALSE(f.Close().ok());
    EXPECT_TRUE(fs.fired());
  }
  {
    // A write failure found only when Close flushes is still reported.
    BufferedFile f;
    ASSERT_TRUE(BufferedFile::Create(&fs, dir.File("h"), &f).ok());
    fs.FailAt(Step::kWrite, 1);
    f.Write("abc", 3);
    EXPECT_FALSE(f.Close().ok());
  }
}

}  // namespace
}  // namespace tovalmere
