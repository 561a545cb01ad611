// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "util/text.h"

#include <cstdint>

#include "gtest/gtest.h"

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
      {"C:\\h\\123", '\\', "123"},  {"123", '\\', "123"},
      {"C:\\h\\", '\\', "C:\\h\\"}, {"", '\\', ""},
      {"a/b", '\\', "a/b"},  // the other platform's separator is a character
      {"/h/123", '/', "123"},       {"/h/", '/', "/h/"},
      {"a\\b", '/', "a\\b"},        {"/h/123.old", '/', "123.old"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, LastPathPart(c.text, c.sep))
        << '"' << c.text << "\" split at " << c.sep;
  }
}

TEST(IsAllDigitsTest, Cases) {
  struct Case {
    const char* text;
    bool want;
  } cases[] = {
      {"", true},     {"007", true},  {"0123456789", true}, {"12a", false},
      {" 12", false}, {"12.", false}, {"-1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, IsAllDigits(c.text)) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace tovalmere
