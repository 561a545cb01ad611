// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/search_cases.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "text/history_text.h"
#include "history/scramble.h"
#include "nlohmann/json.hpp"
#include "search/word_rule.h"
#include "testing/test_util.h"
#include "text/utf8.h"

namespace tovalmere {
namespace test {

// Holds a fixed set of messages and the queries they must answer, and hands both out in two forms.
// WriteSearchCaseAccounts turns the messages into history files, one account for each code page,
// while SearchCasesJson writes the same messages and queries as JSON, along with a sweep over code
// points and the words FoldedWords makes of them. The tables are built once and shared by
// reference. Labels tie the two together: a case names the messages it expects by label, within
// its own code page.
const std::vector<SearchCaseMessage>& SearchCaseMessages() {
  static const std::vector<SearchCaseMessage> kMessages = {
      {1251, "r1", "Ёлка стоит в углу."},
      {1251, "r2", "Новогодняя ЕЛКА и ёжик"},
      {1251, "r3", "Йогурт и иод: разные слова"},
      {1251, "r4", "Вечером хорошо, а утром лучше"},
      {1251, "r5", "хорошо вечером"},
      {1251, "r6", "Позвони мне в 10:30, номер 555-1234"},
      {1251, "r7", "добрый\r\nвечер всем"},
      {1251, "r8", "Пере-\r\nнос слова"},
      {1251, "r9", "Don't worry, e-mail me: test@example.com"},
      {1251, "r10", "ПРИВЕТ, Привет, привет!"},
      {1253, "g1", "ΑΛΦΑ και ΒΗΤΑ"},
      {1253, "g2", "Άλφα, βήτα, γάμμα."},
      {1253, "g3", "Καλημέρα σας!"},
      {1253, "g4", "ΟΔΟΣ οδός"},
      {1252, "l1", "Café au lait"},
      {1252, "l2", "CAFE crème brûlée"},
      {1252, "l3", "Ångström naïve façade"},
      {1252, "l4", "Straße und STRASSE"},
      {1252, "l5", "Œuvre complète"},
      {1252, "l6", "Müller and Muller"},
      {1252, "l7", "numbers 2024 and 3.14"},
  };
  return kMessages;
}

// Labels stand in the order of the messages, and an empty string means that nothing may be found.
// Some cases rest on a single detail of the data: "strasse" finds l4 through its word STRASSE, and
// "muller -and" finds nothing because l6, the one match, also holds "and".
const std::vector<SearchCase>& SearchCases() {
  static const std::vector<SearchCase> kCases = {
      // Cyrillic: case, ё as е, й not и.
      {1251, "елка", "r1 r2"},
      {1251, "ёлка", "r1 r2"},
      {1251, "ЁЛКА", "r1 r2"},
      {1251, "ежик", "r2"},
      {1251, "йогурт", "r3"},
      {1251, "иогурт", ""},
      {1251, "йод", ""},
      {1251, "иод", "r3"},
      // Phrases, words in any order, prefixes.
      {1251, "\"вечером хорошо\"", "r4"},
      {1251, "вечером хорошо", "r4 r5"},
      {1251, "\"хорошо вечером\"", "r5"},
      {1251, "вечер", "r7"},
      {1251, "вечер*", "r4 r5 r7"},
      {1251, "\"при*\"", "r10"},
      {1251, "при", ""},
      // Line breaks part words and join phrases.
      {1251, "\"добрый вечер\"", "r7"},
      {1251, "пере", "r8"},
      {1251, "перенос", ""},
      // Digits and punctuation.
      {1251, "10:30", "r6"},
      {1251, "555-1234", "r6"},
      {1251, "1234", "r6"},
      {1251, "123", ""},
      {1251, "12*", "r6"},
      {1251, "don't", "r9"},
      {1251, "dont", ""},
      {1251, "\"e mail\"", "r9"},
      {1251, "test@example.com", "r9"},
      {1251, "хорошо,", "r4 r5"},
      // The boolean form.
      {1251, "привет OR ёлка", "r1 r2 r10"},
      {1251, "ёлка -новогодняя", "r1"},
      {1251, "ёлка NOT новогодняя", "r1"},
      {1251, "(вечером OR утром) лучше", "r4"},
      {1251, "хорошо -(лучше OR утром)", "r5"},
      {1251, "ёлка AND ёжик", "r2"},
      // Greek: case, tonos, final sigma.
      {1253, "αλφα", "g1 g2"},
      {1253, "ΆΛΦΑ", "g1 g2"},
      {1253, "\"αλφα βητα\"", "g2"},
      {1253, "καλημερα", "g3"},
      {1253, "οδος", "g4"},
      {1253, "γαμ*", "g2"},
      // Latin with diacritics.
      {1252, "cafe", "l1 l2"},
      {1252, "CAFÉ", "l1 l2"},
      {1252, "creme brulee", "l2"},
      {1252, "angstrom OR naive", "l3"},
      {1252, "facade", "l3"},
      {1252, "strasse", "l4"},
      {1252, "œuvre complete", "l5"},
      {1252, "oeuvre", ""},
      {1252, "muller -and", ""},
      {1252, "muller", "l6"},
      {1252, "3.14", "l7"},
      {1252, "2024 OR cafe", "l1 l2 l7"},
  };
  return kCases;
}

// Pages come in the order of their first message, here 1251, 1253, 1252, not in numeric order.
std::vector<int> SearchCaseCodePages() {
  std::vector<int> pages;
  for (const SearchCaseMessage& m : SearchCaseMessages()) {
    if (std::find(pages.begin(), pages.end(), m.codepage) == pages.end())
      pages.push_back(m.codepage);
  }
  return pages;
}

// Stops at the first failure, leaving the accounts already written in place.
bool WriteSearchCaseAccounts(const std::string& folder) {
  for (int codepage : SearchCaseCodePages()) {
    std::vector<Record> records;
    for (const SearchCaseMessage& m : SearchCaseMessages()) {
      if (m.codepage != codepage) continue;
      Record r;
      // records holds the messages of this code page so far, so senders alternate, beginning with
      // the contact, and each account starts again at the same time.
      r.sender = records.size() % 2 ? 1000 : kSearchCaseContact;
      r.time = 45352.5 + records.size() / 1440.0;  // a minute apart
      r.msg_type = 4;
      size_t lossy = 0;
      // A lossy conversion is refused as well: a replaced character would change the words in the
      // file, and a case could then fail or pass for the wrong reason.
      if (!TextToCodePage(m.text, codepage, &r.text, &lossy) || lossy != 0) {
        std::fprintf(stderr, "search cases: %s is not in code page %d\n",
                     m.text, codepage);
        return false;
      }
      // Scrambling works in place on the code page bytes and takes the sender, so it has to follow
      // both the conversion and the setting of r.sender. An empty text has no first byte to point
      // to.
      if (!r.text.empty()) ScrambleText(&r.text[0], r.text.size(), r.sender);
      records.push_back(r);
    }
    const std::string account = folder + "/cp" + std::to_string(codepage);
    std::error_code error;
    // The error code is not looked at here; if the directory could not be made, the file below
    // does not open and the check after the write reports it.
    std::filesystem::create_directories(account, error);
    const std::string path = account + "/" + std::to_string(kSearchCaseContact);
    std::ofstream out(path, std::ios::binary);
    out << HistoryBytes(records);
    // Flushing before the test brings out errors that would otherwise wait in the buffer until the
    // destructor, where nobody sees them. A stream that never opened fails here too.
    if (!out.flush()) {
      std::fprintf(stderr, "search cases: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

std::string SearchCasesJson() {
  nlohmann::json messages = nlohmann::json::array(),
                 cases = nlohmann::json::array();
  for (const SearchCaseMessage& m : SearchCaseMessages())
    messages.push_back(
        {{"codepage", m.codepage}, {"label", m.label}, {"text", m.text}});
  for (const SearchCase& c : SearchCases())
    cases.push_back(
        {{"codepage", c.codepage}, {"query", c.query}, {"found", c.found}});
  // Every code point up to the end of plane 2 but the surrogates, one to a
  // word, and the words the tool makes of them: the page script must make
  // the same.
  std::u16string every;
  for (char32_t c = 1; c < 0x30000; ++c) {
    // A lone surrogate has no valid UTF-8 form, so it could not pass through the conversion below.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      every.push_back(static_cast<char16_t>(c));
    } else {
      // The last code point, U+2FFFF, leaves 0x1FFFF after the subtraction and becomes 0xD87F
      // 0xDFFF.
      every.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      every.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    // The space keeps neighbours from running together into one word, so each word character is
    // folded by itself: "A B" gives "a b". Characters that are no part of a word, or whose key is
    // 0, leave nothing in the result.
    every.push_back(u' ');
  }
  // The same string is stored as "every" and folded into "every_words", so the page script starts
  // from exactly the input that gave the expected words.
  const std::string every_utf8 = Utf16ToUtf8(every);
  return nlohmann::json{{"contact", kSearchCaseContact},
                        {"messages", messages},
                        {"cases", cases},
                        {"every", every_utf8},
                        {"every_words", FoldedWords(every_utf8)}}
      .dump(1);
}

}  // namespace test
}  // namespace tovalmere
