// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/utf8.h"

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

TEST(Utf8Test, DecodesOneToThreeByteSequences) {
  const struct {
    const char* bytes;
    std::u16string units;
  } kCases[] = {
      {"", u""},
      {"Hello", u"Hello"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {"\xD0\x9F\xD1\x80\xD0\xB8", u"\u041F\u0440\u0438"},
      {"\xE2\x82\xAC 5", u"\u20AC 5"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      // Overlong forms keep their value: C0 80 is how Java writes U+0000.
      {"a\xC0\x80"
       "b",
       std::u16string(u"a\0b", 3)},
      {"\xE0\x81\x81", u"A"},
      // Java writes a character beyond U+FFFF as two encoded surrogates.
      {"\xED\xA0\xBD\xED\xB8\x80", std::u16string{0xD83D, 0xDE00}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.units, DecodeUtf8(c.bytes));
  }
}

TEST(Utf8Test, AnyMalformedSequenceEmptiesTheWholeText) {
  for (const char* bytes : {
           "ok \x80 ok",            // continuation byte without a lead
           "ok \xF0\x9F\x98\x80",   // four-byte form
           "\xF8\x88\x80\x80\x80",  // longer forms
           "\xFF",
           "ok \xC3"
           "A ok",  // continuation byte that is none
           "\xE2\x82"
           "A",
           "ok \xC3",  // cut off at the end
           "ok \xE2\x82",
       }) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(u"", DecodeUtf8(bytes));
  }
}

}  // namespace
}  // namespace tovalmere
