// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "codepage/codepage_decode.h"

#include <string>

#include "codepage/codepage.h"
#include "gtest/gtest.h"

#ifdef _WIN32
#include <windows.h>

#include "codepage/codepage_decode_tables.h"
#endif

namespace tovalmere {
namespace {

const int kSupported[] = {874,  1250, 1251, 1252, 1253,
                          1254, 1255, 1256, 1257, 1258};

std::string AllBytes() {
  std::string bytes(256, '\0');
  for (int b = 0; b < 256; ++b) bytes[b] = static_cast<char>(b);
  return bytes;
}

TEST(CodePageDecodeTest, ReadsAsWindowsDoes) {
  const struct {
    int codepage;
    std::string bytes;
    std::u16string text;
  } kCases[] = {
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
      {1251, "\xA8\xB8\xB9", u"Ёё№"},
      {1252, "caf\xE9 \x80", u"café €"},
      // Bytes that several units best-fit to: the one they stand for.
      {1252, "\x83", u"\u0192"},
      {1250, "\x91\x97", u"\u2018\u2014"},
      {1253, "\xB4", u"\u0384"},
      {1255, "\xA4", u"\u20AA"},
      {874, "\xDC", u"\uF8C2"},
      // Bytes the code page leaves undefined keep a unit of their own.
      {1252, "\x81\x8D", u"\u0081\u008D"},
      {1250, "Za\xBF\xF3\xB3\xE6", u"Zażółć"},
      {1252, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {1252, "", u""},
  };
  for (const auto& c : kCases) {
    std::u16string out = u"left over";
    ASSERT_TRUE(
        ConvertFromCodePage(c.codepage, c.bytes.data(), c.bytes.size(), &out))
        << c.codepage;
    EXPECT_TRUE(c.text == out)
        << "code page " << c.codepage << ", bytes " << c.bytes;
  }
}

// Every byte is read as the unit that converts back into that byte, so a
// text shown and stored again is the text that was there.
TEST(CodePageDecodeTest, EveryByteComesBackThroughConvertToCodePage) {
  const std::string bytes = AllBytes();
  for (int codepage : kSupported) {
    std::u16string units;
    ASSERT_TRUE(
        ConvertFromCodePage(codepage, bytes.data(), bytes.size(), &units));
    ASSERT_EQ(bytes.size(), units.size()) << codepage;
    for (size_t b = 0; b < 0x80; ++b) {
      EXPECT_EQ(static_cast<char16_t>(b), units[b])
          << codepage << " byte " << b;
    }
    std::string back;
    ASSERT_TRUE(ConvertToCodePage(codepage, units.data(), units.size(), &back));
    EXPECT_EQ(bytes, back) << "code page " << codepage;
  }
}

TEST(CodePageDecodeTest, UnsupportedCodePagesAreRefused) {
  for (int codepage : {437, 65001, 1249, 1259, -1}) {
    std::u16string out = u"left over";
    EXPECT_FALSE(ConvertFromCodePage(codepage, "abc", 3, &out)) << codepage;
    EXPECT_TRUE(out.empty()) << codepage;
  }
}

TEST(CodePageDecodeTest, AnsiCodePageIsTheSystems) {
  const std::string bytes = AllBytes();
  std::u16string system, named;
  ASSERT_TRUE(
      ConvertFromCodePage(kAnsiCodePage, bytes.data(), bytes.size(), &system));
  ASSERT_TRUE(ConvertFromCodePage(SystemAnsiCodePage(), bytes.data(),
                                  bytes.size(), &named));
  EXPECT_TRUE(system == named);
}

#ifdef _WIN32
// The tables the POSIX build reads with must be what the system's
// MultiByteToWideChar gives.
TEST(CodePageDecodeTest, TablesMatchMultiByteToWideChar) {
  for (int codepage : kSupported) {
    const char16_t* high = CodePageHighUnits(codepage);
    ASSERT_NE(nullptr, high) << codepage;
    for (int b = 0x80; b < 0x100; ++b) {
      const char in = static_cast<char>(b);
      wchar_t unit = 0;
      ASSERT_EQ(1, MultiByteToWideChar(static_cast<UINT>(codepage), 0, &in, 1,
                                       &unit, 1))
          << codepage << " byte " << b;
      EXPECT_EQ(static_cast<char16_t>(unit), high[b - 0x80])
          << "code page " << codepage << " byte 0x" << std::hex << b;
    }
  }
}
#endif  // _WIN32

}  // namespace
}  // namespace tovalmere
