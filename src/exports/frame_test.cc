// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "exports/frame.h"

#include <cstring>

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

TEST(FrameTest, CopyTextBoundedCopiesAtMostMaxLenAndAZero) {
  struct Case {
    uint32_t max_len;
    const char* want;  // what dest holds, up to and including the zero
    size_t written;
  } cases[] = {{3, "abc", 4}, {10, "abcde", 6}, {0, "", 1}, {5, "abcde", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_len);
    char dest[16];
    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(dest, CopyTextBounded(dest, "abcde", c.max_len));
    EXPECT_EQ(0, std::memcmp(dest, c.want, c.written));
    EXPECT_EQ('#', dest[c.written])
        << "bytes behind the zero stay as they were";
  }
}

TEST(FrameTest, HandBackReportAlwaysStoresTheFullLength) {
  const std::string report = "123 - copied\r\n\r\n";
  uint16_t len = 0;
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  HandBackReport(report, buf, 5, &len);
  EXPECT_EQ(report.size(), len);
  EXPECT_EQ(std::string("123 -"), std::string(buf));

  HandBackReport(report, nullptr, 100, &len);  // null buffer: length only
  EXPECT_EQ(report.size(), len);

  std::memset(buf, '#', sizeof buf);
  HandBackReport(report, buf, 0, &len);
  EXPECT_EQ('\0', buf[0]);
  EXPECT_EQ('#', buf[1]);

  // A length of 65536 or more keeps its low 16 bits.
  HandBackReport(std::string(65536 + 7, 'x'), nullptr, 0, &len);
  EXPECT_EQ(7, len);
}

TEST(FrameTest, LengthPrefixedArgumentsAreCopied) {
  const uint8_t arg[] = {3, 'a', 'b', 'c', 'd'};
  EXPECT_EQ("abc", TakeLengthPrefixed(arg));
  const uint8_t empty[] = {0};
  EXPECT_EQ("", TakeLengthPrefixed(empty));
  EXPECT_EQ("", TakeLengthPrefixed(nullptr));
  uint8_t full[256];
  full[0] = 255;
  std::memset(full + 1, 'q', 255);
  EXPECT_EQ(std::string(255, 'q'), TakeLengthPrefixed(full));
}

TEST(FrameTest, FolderArgumentsEndWithOneSeparator) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"C:\\h", "C:\\h\\"},
      {"C:\\h\\", "C:\\h\\"},
      {"", "\\"},
      {std::string(254, 'a'), std::string(254, 'a') + "\\"},
      {std::string(255, 'a'), std::string(255, 'a')},  // no room: unchanged
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EndWithSeparator(&s, '\\');
    EXPECT_EQ(c.want, s);
  }
  std::string posix = "/tmp/h";
  EndWithSeparator(&posix, '/');
  EXPECT_EQ("/tmp/h/", posix);
}

}  // namespace
}  // namespace tovalmere
