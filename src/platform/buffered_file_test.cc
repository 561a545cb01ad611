// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "platform/buffered_file.h"

#include <random>
#include <string>

#include "gtest/gtest.h"
#include "testing/fault_file_system.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::FaultFileSystem;
using test::Step;

// Runs BufferedReader and BufferedWriter over real files in a temporary directory and compares
// what they deliver with strings held in memory. Pattern supplies those bytes from a fixed seed,
// so a given length yields the same contents on every run. Tests that count system calls or inject
// a failure put a FaultFileSystem over the default one and call Reset or FailAt only after the
// file is open, which keeps the opening steps out of the count. File contents are checked after a
// flush or close, or against just the part that must already have been written.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  std::mt19937 rng(7);
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(BufferedReaderTest, RandomReadsAndStepsBackSeeTheFileBytes) {
  test::TempDir dir;
  // Three full buffers and 123 bytes more, so reads cross buffer ends and a fill near the end of
  // the file comes up short.
  const std::string data = Pattern(3 * BufferedReader::kBufferSize + 123);
  test::WriteFile(dir.File("f"), data);
  BufferedReader f;
  ASSERT_TRUE(
      BufferedReader::OpenExisting(DefaultFileSystem(), dir.File("f"), &f)
          .ok());
  EXPECT_EQ(static_cast<int64_t>(data.size()), f.Size());
  std::mt19937 rng(1);
  char buf[40000];
  for (int i = 0; i < 2000; ++i) {
    // Reaches up to 9 bytes past the end, where Seek is allowed and Read must give 0.
    int64_t at = rng() % (data.size() + 10);
    size_t n = rng() % 2 ? 37 : rng() % sizeof buf;
    f.Seek(at);
    size_t got = f.Read(buf, n);
    size_t want = at >= static_cast<int64_t>(data.size())
                      ? 0
                      : std::min(n, data.size() - static_cast<size_t>(at));
    ASSERT_EQ(want, got) << "at " << at << " n " << n;
    // The start is clamped because substr throws when it lies beyond the end of the string.
    ASSERT_EQ(data.substr(std::min<size_t>(at, data.size()), want),
              std::string(buf, got));
    // The resynchronising step: back 36 bytes after a 37-byte read.
    if (got == 37) {
      // The step back can leave the buffer. With bytes from 0 held, a read at 65530 takes 6 bytes,
      // refills at 65536 and ends at 65567; stepping back to 65531 then lands before start_, so
      // the reader must seek the file and fill again.
      f.Seek(f.Position() - 36);
      ASSERT_EQ(1u, f.Read(buf, 1));
      ASSERT_EQ(data[at + 1], buf[0]);
    }
  }
  EXPECT_TRUE(f.status().ok());
}

TEST(BufferedReaderTest, PeekShowsTheBytesAtThePositionWithoutMovingIt) {
  test::TempDir dir;
  const std::string data = Pattern(2 * BufferedReader::kBufferSize + 50);
  test::WriteFile(dir.File("f"), data);
  BufferedReader f;
  ASSERT_TRUE(
      BufferedReader::OpenExisting(DefaultFileSystem(), dir.File("f"), &f)
          .ok());
  std::mt19937 rng(3);
  for (int i = 0; i < 500; ++i) {
    // Near the buffer's end the bytes held run short of want: read anew.
    const int64_t at = i % 2 ? rng() % (data.size() + 5)
                             : BufferedReader::kBufferSize - rng() % 40;
    const size_t want = 1 + rng() % 64;
    f.Seek(at);
    const char* bytes = nullptr;
    const size_t held = f.Peek(want, &bytes);
    ASSERT_EQ(at, f.Position());
    const size_t left =
        at >= static_cast<int64_t>(data.size()) ? 0 : data.size() - at;
    // Peek returns all it holds from the position, not just want, so the count is checked as a
    // range: at least what was asked for or is left, and no more than the file has.
    ASSERT_GE(held, std::min(want, left)) << "at " << at;
    ASSERT_LE(held, left);
    ASSERT_EQ(data.substr(std::min<size_t>(at, data.size()), held),
              std::string(bytes, held));
  }
  EXPECT_TRUE(f.status().ok());
}

TEST(BufferedReaderTest, ReadingRecordHeadsCostsNoSystemCallEach) {
  test::TempDir dir;
  test::WriteFile(dir.File("f"), Pattern(37 * 1000));
  FaultFileSystem fs(DefaultFileSystem());
  BufferedReader f;
  ASSERT_TRUE(BufferedReader::OpenExisting(&fs, dir.File("f"), &f).ok());
  fs.Reset();
  char head[37];
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(37u, f.Read(head, 37));
    // Seek only sets pos_, so moving back and forth neither drops the buffer nor reads.
    f.Seek(f.Position() - 36);  // and one byte on
    f.Seek(f.Position() + 36);
  }
  // The 37,000 bytes fit in one 65,536-byte buffer, so a single fill can serve all thousand reads;
  // the bound leaves room for one more.
  EXPECT_LE(fs.steps(Step::kRead), 2);
}

TEST(BufferedReaderTest, ALargerReadSizeKeepsWhatIsHeldAndReadsLessOften) {
  test::TempDir dir;
  const size_t kBuffer = BufferedReader::kBufferSize;
  const std::string data = Pattern(8 * kBuffer + 77);
  test::WriteFile(dir.File("f"), data);
  FaultFileSystem fs(DefaultFileSystem());
  BufferedReader f;
  ASSERT_TRUE(BufferedReader::OpenExisting(&fs, dir.File("f"), &f).ok());
  char buf[1000];
  // This small read fills a whole default buffer, leaving bytes 0 to 65,535 held and the OS
  // position at 65,536.
  ASSERT_EQ(10u, f.Read(buf, 10));
  fs.Reset();
  f.SetReadSize(4 * kBuffer);
  // From the first buffer, still held, to the end: two reads of four
  // buffers each, the second cut short by the end of the file.
  std::string got = std::string(buf, 10);
  // The last call returns 0 without a system read, since ReadSlow stops once pos_ reaches size_.
  for (size_t n; (n = f.Read(buf, sizeof buf)) > 0;) got.append(buf, n);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of half a megabyte.
  EXPECT_TRUE(got == data);
  EXPECT_EQ(2, fs.steps(Step::kRead));
  // Steps back and Peeks across the larger buffer's ends see the file too.
  std::mt19937 rng(5);
  for (int i = 0; i < 300; ++i) {
    const size_t at = rng() % data.size();
    const size_t want = 1 + rng() % 64;
    f.Seek(static_cast<int64_t>(at));
    const char* bytes = nullptr;
    const size_t held = f.Peek(want, &bytes);
    ASSERT_GE(held, std::min(want, data.size() - at)) << "at " << at;
    ASSERT_EQ(data.substr(at, held), std::string(bytes, held));
  }
  EXPECT_TRUE(f.status().ok());
}

TEST(BufferedReaderTest, FailuresAreStickyAndReachClose) {
  test::TempDir dir;
  test::WriteFile(dir.File("f"), Pattern(100));
  FaultFileSystem fs(DefaultFileSystem());
  BufferedReader f;
  ASSERT_TRUE(BufferedReader::OpenExisting(&fs, dir.File("f"), &f).ok());
  // Opening fills no buffer, so the first read step is the one made by the Read below.
  fs.FailAt(Step::kRead, 1);
  char buf[10];
  EXPECT_EQ(0u, f.Read(buf, 10));
  EXPECT_FALSE(f.status().ok());
  // The file system works again from here; the zeros that follow come from the status the reader
  // has kept.
  fs.Reset();
  EXPECT_EQ(0u, f.Read(buf, 10)) << "no read after a failure";
  const char* bytes = nullptr;
  EXPECT_EQ(0u, f.Peek(10, &bytes));
  EXPECT_FALSE(f.Close().ok());
}

TEST(BufferedWriterTest, AppendsLandInOrder) {
  test::TempDir dir;
  BufferedWriter f;
  ASSERT_TRUE(
      BufferedWriter::Create(DefaultFileSystem(), dir.File("w"), &f).ok());
  const std::string big = Pattern(BufferedWriter::kBufferSize * 2 + 5);
  std::string want;
  for (int i = 0; i < 50; ++i) {
    std::string piece = big.substr(i * 97, 37 + i);
    f.Append(piece.data(), piece.size());
    want += piece;
  }
  // The 50 pieces leave 3,075 bytes buffered. As this append is no smaller than the buffer,
  // AppendSlow skips topping up, writes those bytes out first and then passes the append through,
  // which keeps the order.
  f.Append(big.data(), big.size());  // larger than the buffer
  want += big;
  f.Append("tail", 4);
  want += "tail";
  // Size counts the four bytes of the tail although they are still only in the buffer.
  EXPECT_EQ(static_cast<int64_t>(want.size()), f.Size());
  ASSERT_TRUE(f.Flush().ok());
  EXPECT_EQ(want, test::ReadFile(dir.File("w")))
      << "flushed bytes are in the file";
  ASSERT_TRUE(f.Close().ok());
  EXPECT_EQ(want, test::ReadFile(dir.File("w")));
}

TEST(BufferedWriterTest, RandomAppendsAndFlushesMatchAModel) {
  test::TempDir dir;
  BufferedWriter f;
  ASSERT_TRUE(
      BufferedWriter::Create(DefaultFileSystem(), dir.File("m"), &f).ok());
  std::mt19937 rng(11);
  const std::string bytes = Pattern(3 * BufferedWriter::kBufferSize);
  std::string model;
  for (int i = 0; i < 1500; ++i) {
    // Sizes around records and around the buffer's, which cross its ends.
    const size_t n = rng() % 8 == 0
                         ? rng() % (2 * BufferedWriter::kBufferSize + 10)
                         : rng() % 200;
    if (rng() % 100 == 0) {
      ASSERT_TRUE(f.Flush().ok());
      continue;
    }
    // Sometimes a run of record-sized appends that fills the buffer.
    for (int run = rng() % 3 == 0 ? 1500 : 1; run > 0; --run) {
      // The last append of a run has the size drawn above; the others take 37 to 156 bytes, so a
      // run of 1500 usually passes more than two buffers' worth.
      const size_t len = run > 1 ? 37 + rng() % 120 : n;
      // No length exceeds two buffers and 9 bytes, so the subtraction from three buffers cannot
      // wrap; the added 1 lets a piece end on the last byte.
      const size_t at = rng() % (bytes.size() - len + 1);
      f.Append(bytes.data() + at, len);
      model.append(bytes, at, len);
    }
    ASSERT_EQ(static_cast<int64_t>(model.size()), f.Size()) << "step " << i;
  }
  ASSERT_TRUE(f.Close().ok());
  EXPECT_EQ(model, test::ReadFile(dir.File("m")));
}

TEST(BufferedWriterTest, TheSystemGetsWholeBuffersAndLargeAppendsDirectly) {
  test::TempDir dir;
  const std::string path = dir.File("w");
  FaultFileSystem fs(DefaultFileSystem());
  BufferedWriter f;
  ASSERT_TRUE(BufferedWriter::Create(&fs, path, &f).ok());
  fs.Reset();
  const std::string bytes = Pattern(2 * BufferedWriter::kBufferSize);
  std::mt19937 rng(5);
  const int64_t kBuffer = static_cast<int64_t>(BufferedWriter::kBufferSize);
  // Record-sized appends: only full buffers have reached the file.
  while (f.Size() < 3 * kBuffer + 1000)
    f.Append(bytes.data(), 37 + rng() % 300);
  // The loop stops 1,001 to 1,336 bytes past three buffers, so the quotient is 3: three full
  // writes, with the rest still held.
  EXPECT_EQ(f.Size() / kBuffer, fs.steps(Step::kWrite));
  EXPECT_EQ(static_cast<size_t>(f.Size() / kBuffer * kBuffer),
            test::ReadFile(path).size());
  // A large append: what is buffered, then the append itself in one write.
  const int writes = fs.steps(Step::kWrite);
  f.Append(bytes.data(), bytes.size());
  EXPECT_EQ(writes + 2, fs.steps(Step::kWrite));
  // Nothing stays buffered after a direct write, so the file has its full size without a flush.
  EXPECT_EQ(static_cast<size_t>(f.Size()), test::ReadFile(path).size());
  ASSERT_TRUE(f.Close().ok());
}

TEST(BufferedWriterTest, FailuresAreStickyAndReachClose) {
  test::TempDir dir;
  FaultFileSystem fs(DefaultFileSystem());
  for (Step step : {Step::kWrite, Step::kSync}) {
    SCOPED_TRACE(test::StepName(step));
    BufferedWriter f;
    ASSERT_TRUE(BufferedWriter::Create(&fs, dir.File("g"), &f).ok());
    fs.FailAt(step, 1);
    // Three bytes are only buffered, so the armed failure strikes in Flush: in its write, or in
    // the sync after a good write.
    f.Append("abc", 3);
    EXPECT_FALSE(f.Flush().ok());
    EXPECT_TRUE(fs.fired());
    fs.Reset();
    // Fail set len_ to 0, which steers this append past the inline path into AppendSlow, where the
    // kept status drops it.
    f.Append("def", 3);
    EXPECT_FALSE(f.Flush().ok());
    EXPECT_EQ(0, fs.steps(Step::kWrite)) << "nothing written after a failure";
    EXPECT_FALSE(f.Close().ok());
  }
  {
    // A write failure found only when Close writes the buffer out is still
    // reported.
    BufferedWriter f;
    ASSERT_TRUE(BufferedWriter::Create(&fs, dir.File("h"), &f).ok());
    fs.FailAt(Step::kWrite, 1);
    f.Append("abc", 3);
    // Close still closes the raw file after the failed write, and returns the write error because
    // Fail keeps the first one.
    EXPECT_FALSE(f.Close().ok());
    EXPECT_TRUE(fs.fired());
  }
}

}  // namespace
}  // namespace tovalmere
