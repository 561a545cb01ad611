// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/search_words.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  ForEachWord(text, [&out](std::string_view w) { out.emplace_back(w); });
  return out;
}

TEST(SearchWordsTest, FoldsLatinAndCyrillicCase) {
  EXPECT_EQ(Words("Hello WORLD"), (std::vector<std::string>{"hello", "world"}));
  EXPECT_EQ(Words("ПРИВЕТ Мир"), (std::vector<std::string>{"привет", "мир"}));
  // ё and Ё are read as е, in either case.
  EXPECT_EQ(Words("Всё ЁЛКА"), (std::vector<std::string>{"все", "елка"}));
  // Latin-1, Latin Extended-A (pairs that change step at U+0139) and the
  // Cyrillic letters beyond Russian.
  EXPECT_EQ(Words("ÄÖÜ ŁÓDŹ ĽUBOŠ İSTANBUL ЇЖАК ҐАНОК"),
            (std::vector<std::string>{"äöü", "łódź", "ľuboš", "istanbul",
                                      "їжак", "ґанок"}));
  EXPECT_EQ(FoldCodePoint(0xD7), 0xD7u);    // ×, no letter
  EXPECT_EQ(FoldCodePoint(0x3A9), 0x3A9u);  // Greek is left as it is
}

TEST(SearchWordsTest, SplitsAtPunctuationSymbolsAndEmoji) {
  EXPECT_EQ(
      Words("don't, (see) e-mail…ok?\xF0\x9F\x98\x80wow\xE2\x80\x94yes"),
      (std::vector<std::string>{"don", "see", "mail", "ok", "wow", "yes"}));
  EXPECT_EQ(Words("<script>alert(1)</script>"),
            (std::vector<std::string>{"script", "alert", "script"}));
  EXPECT_EQ(Words("12:30 2024"),
            (std::vector<std::string>{"12", "30", "2024"}));
}

TEST(SearchWordsTest, LeavesOutShortWordsAndCutsLongOnes) {
  EXPECT_EQ(Words("a я ok"), (std::vector<std::string>{"ok"}));
  const std::string longest(kMaxWordChars, 'x');
  EXPECT_EQ(Words(longest + "yyy zz"),
            (std::vector<std::string>{longest, "zz"}));
  // Cut by characters, not bytes: a Cyrillic word keeps whole letters.
  std::string cyrillic;
  for (size_t i = 0; i < kMaxWordChars + 5; ++i) cyrillic += "Ж";
  const std::vector<std::string> cut = Words(cyrillic);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].size(), 2 * kMaxWordChars);
}

TEST(SearchWordsTest, MalformedBytesSeparateWords) {
  EXPECT_EQ(Words("ab\xFF"
                  "cd\xC3"),
            (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(Words("ab\xE0\x80\x80"
                  "cd"),
            (std::vector<std::string>{"ab", "cd"}));  // overlong
  size_t pos = 0;
  EXPECT_EQ(NextCodePoint("\xED\xA0\x80", &pos), 0xFFFDu);  // a surrogate
  EXPECT_EQ(pos, 1u);
}

}  // namespace
}  // namespace tovalmere
