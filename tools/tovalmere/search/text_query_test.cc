// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "search/text_query.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "search/word_rule.h"
#include "text/utf8.h"

namespace tovalmere {
namespace {

// Checks the word rule and the queries built on it: how texts fold into words, which queries match
// and with what spans, which are refused, and how regular expressions behave on long texts. The
// tables hold UTF-8, which U turns into the UTF-16 that TextWords and Match read, so expected
// offsets count units and not bytes. A text that is not valid UTF-8 fails the test in U; the
// malformed rows therefore go to FoldedWords directly.
std::u16string U(const std::string& utf8) {
  std::u16string units;
  EXPECT_TRUE(Utf8ToUtf16(utf8, &units));
  return units;
}

// Each row pairs a text with its folded words, joined by single spaces. Punctuation and malformed
// bytes part words, while a combining mark does not: it vanishes and the word goes on.
TEST(WordRuleTest, FoldsEveryScriptAndReadsDiacriticsAsThePlainLetter) {
  const struct {
    const char* text;
    const char* words;
  } cases[] = {
      {"Hello, WORLD!", "hello world"},
      {"Ёлка ЁЛКА всё", "елка елка все"},
      {"Йогурт ЙОД", "йогурт йод"},  // й stays й
      {"Їжак Ґанок Ўсё", "їжак ґанок ўсе"},
      {"ΑΛΦΑ Άλφα ΐ ς", "αλφα αλφα ι σ"},
      {"Café CRÈME Łódź İstanbul ß ẞ", "cafe creme łodz istanbul ß ß"},
      {"cafe\xCC\x81 x\xCC\x81y",
       "cafe xy"},                 // combining marks count for nothing
      {"ԱՐԱՄ ꭰ", "արամ Ꭰ"},  // Armenian; Cherokee folds to its capitals
      {"don't e-mail_me 12:30 №5 x²", "don t e mail me 12 30 5 x²"},
      {"\xF0\x9F\x98\x80wow\xE2\x80\x94yes\xFF"
       "ok",
       "wow yes ok"},
      {"\xF0\x90\x90\x80\xF0\x9D\x90\x80", "\xF0\x90\x90\xA8\xF0\x9D\x90\x80"},
      {"ab\xE0\x80\x80"
       "cd\xED\xA0\x80"
       "ef\xC3",
       "ab cd ef"},  // malformed
      {"", ""},
      {"\xCC\x81 ab", "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldedWords(c.text), c.words) << c.text;

  // Offsets refer to the text as written, with the end exclusive, while the key is folded: the
  // comma and the blank at 4 and 5 lie between the two words.
  const std::u16string text = U("Ёлка, café!");
  const std::vector<WordToken> words = TextWords(text);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].start, 0u);
  EXPECT_EQ(words[0].end, 4u);
  EXPECT_EQ(words[0].key, U("елка"));
  EXPECT_EQ(words[1].start, 6u);
  EXPECT_EQ(words[1].end, 10u);
  EXPECT_EQ(words[1].key, U("cafe"));
}

// Every row is checked both ways, by Match against the one text and by the FTS5 form, so that the
// two readings of a query stay together.
TEST(TextQueryTest, WordsPhrasesPrefixesAndTheBooleanForm) {
  const std::string text =
      "Ёлка стоит в углу. Café au lait, don't worry; e-mail me at 10:30";
  const struct {
    const char* query;
    bool match;
    const char* fts;
  } cases[] = {
      {"елка", true, "\"елка\""},
      {"ЁЛКА стоит", true, "(\"елка\") AND (\"стоит\")"},
      {"\"стоит в углу\"", true, "\"стоит в углу\""},
      {"\"в стоит\"", false, "\"в стоит\""},
      {"ёл*", true, "\"ел\" *"},
      {"\"cafe au\"*", true, "\"cafe au\" *"},
      {"лка", false, "\"лка\""},
      {"cafe -lait", false, "((\"cafe\")) NOT (\"lait\")"},
      {"cafe NOT tea", true, "((\"cafe\")) NOT (\"tea\")"},
      {"tea OR lait", true, "(\"tea\") OR (\"lait\")"},
      {"(tea OR coffee) cafe", false,
       "((\"tea\") OR (\"coffee\")) AND (\"cafe\")"},
      {"don't", true, "\"don t\""},
      {"e-mail", true, "\"e mail\""},
      {"10:30", true, "\"10 30\""},
      {"lait, worry;", true, "(\"lait\") AND (\"worry\")"},
      {"or", false, "\"or\""},  // lower case is a word
      {"\"x\"\" OR 1=1 --", false, "(\"x\") AND (\"or 1 1\")"},
  };
  for (const auto& c : cases) {
    TextQuery q;
    std::string why;
    ASSERT_TRUE(TextQuery::Parse(c.query, false, &q, &why)) << c.query << why;
    std::vector<Span> spans;
    EXPECT_EQ(q.Match(U(text), &spans), c.match) << c.query;
    // Compared as a string, with no database run, so even a change in the brackets alone shows
    // here.
    EXPECT_EQ(q.Fts5Expression(), c.fts) << c.query;
  }

  TextQuery q;
  std::string why;
  ASSERT_TRUE(TextQuery::Parse("\"в углу\" café", false, &q, &why));
  std::vector<Span> spans;
  ASSERT_TRUE(q.Match(U(text), &spans));
  ASSERT_EQ(spans.size(), 2u);
  // A phrase gives one span, blank included: the two words take units 11 to 17. The full stop and
  // the blank after it come before 19.
  EXPECT_EQ(spans[0].start, 11u);
  EXPECT_EQ(spans[0].length, 6u);
  EXPECT_EQ(spans[1].start, 19u);
  EXPECT_EQ(spans[1].length, 4u);
}

// The rows cover each way to be refused: no word at all, a form the parser rejects, and a
// well-formed query such as "cafe OR -tea" that could match without any wanted word.
TEST(TextQueryTest, RefusesQueriesWithoutAWordToLookFor) {
  for (const char* query :
       {"", "  ,;", "-cafe", "NOT cafe", "cafe OR -tea", "cafe OR", "OR cafe",
        "()", "cafe )", "cafe NOT", "cafe -(-tea)"}) {
    TextQuery q;
    std::string why;
    EXPECT_FALSE(TextQuery::Parse(query, false, &q, &why)) << query;
    EXPECT_FALSE(why.empty()) << query;
  }
}

TEST(TextQueryTest, RegularExpressionsTakeTimeInProportionToTheText) {
  // The longest text a history holds, where a backtracking engine recurses
  // or takes exponential time.
  const std::u16string as(32769, u'a');
  // The b at unit 32768 keeps (a+)+$ from matching anywhere, and A{2}B takes the last two a's with
  // it, hence the span from 32766 of length 3.
  const std::u16string as_b = std::u16string(32768, u'a') + u'b';
  const struct {
    const char* pattern;
    const std::u16string* text;
    std::vector<std::pair<size_t, size_t>> spans;
  } cases[] = {
      {"a+", &as, {{0, 32769}}},     {".*", &as, {{0, 32769}}},
      {"(a+)+$", &as, {{0, 32769}}}, {"(a+)+$", &as_b, {}},
      {"(x+x+)+y", &as_b, {}},       {"A{2}B", &as_b, {{32766, 3}}},
  };
  for (const auto& c : cases) {
    TextQuery q;
    std::string why;
    ASSERT_TRUE(TextQuery::Parse(c.pattern, true, &q, &why)) << why;
    std::vector<Span> spans;
    // The answer has to agree with the spans. For .* the empty match at the very end adds none, so
    // one span is expected.
    EXPECT_EQ(q.Match(*c.text, &spans), !c.spans.empty()) << c.pattern;
    std::vector<std::pair<size_t, size_t>> got;
    for (const Span& s : spans) got.emplace_back(s.start, s.length);
    EXPECT_EQ(got, c.spans) << c.pattern;
  }
  // Spans count UTF-16 units, and case is folded by Unicode's rules.
  TextQuery q;
  std::string why;
  ASSERT_TRUE(TextQuery::Parse("ёл[а-я]+|\\d+", true, &q, &why)) << why;
  std::vector<Span> spans;
  // The emoji takes two units and the blank one, so the word starts at 3; in UTF-8 bytes it would
  // be 5. The pattern is in lower case and the word in capitals.
  ASSERT_TRUE(q.Match(U("\xF0\x9F\x98\x80 ЁЛКА 42"), &spans));
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].start, 3u);
  EXPECT_EQ(spans[0].length, 4u);
  EXPECT_EQ(spans[1].start, 8u);
  EXPECT_EQ(spans[1].length, 2u);

  // The text after the colon is RE2's own message, passed on by Parse.
  EXPECT_FALSE(TextQuery::Parse("(a", true, &q, &why));
  EXPECT_NE(why.find("bad regular expression: missing )"), std::string::npos)
      << why;
}

}  // namespace
}  // namespace tovalmere
