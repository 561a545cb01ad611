// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "text/utf8_table.h"

#include <string>

#include "codepage/codepage_decode.h"
#include "gtest/gtest.h"
#include "text/utf8.h"

namespace tovalmere {
namespace {

// The table gives what the code page's own conversion gives, for ASCII runs
// of every length around the 8 bytes it copies at a time, broken by bytes
// with the top bit set at every place.
TEST(Utf8TableTest, AgreesWithTheCodePageConversion) {
  for (int codepage : {1250, 1251, 1252}) {
    Utf8Table table;
    ASSERT_TRUE(table.Load(codepage)) << codepage;
    for (size_t length = 0; length <= 19; ++length) {
      for (size_t high = 0; high <= length; ++high) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
          text.push_back(static_cast<char>(i == high ? 0xC0 + i : 'a' + i));
        text += "\x01\x7F\xFF";
        std::u16string units;
        ASSERT_TRUE(
            ConvertFromCodePage(codepage, text.data(), text.size(), &units));
        std::string got = "kept";
        table.Append(text.data(), text.size(), &got);
        EXPECT_EQ(got, "kept" + Utf16ToUtf8(units))
            << codepage << " " << length << " " << high;
      }
    }
  }
}

}  // namespace
}  // namespace tovalmere
