// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "search/word_rule.h"

#include <algorithm>

#include "search/word_rule_table.h"
#include "text/utf8.h"

namespace tovalmere {

namespace {

// Splits text into words and reduces each word to a key, so that two spellings match when their
// keys are equal. TextWords walks UTF-16 and FoldedWords walks UTF-8, but both take one code point
// at a time, ask IsWordChar whether it belongs to a word and append its WordKey. Those two answer
// ASCII by arithmetic, the rest of the BMP from a table built on first use, and higher code points
// by binary search, which needs the generated runs and pairs to be sorted.
void AppendUtf16(char32_t c, std::u16string* out) {
  if (c < 0x10000) {
    out->push_back(static_cast<char16_t>(c));
  } else {
    // U+1F600 leaves 0xF600 here; its high ten bits, 0x3D, give 0xD83D and its low ten, 0x200,
    // give 0xDE00.
    c -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// One code point of utf8 at *pos, moving past it; a malformed byte is
// U+FFFD (no word character), one byte.
char32_t NextUtf8(std::string_view s, size_t* pos) {
  const size_t i = *pos;
  const unsigned char b = static_cast<unsigned char>(s[i]);
  *pos = i + 1;
  if (b < 0x80) return b;
  size_t n;
  char32_t c, least;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 1, c = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 2, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 3, c = b & 0x07, least = 0x10000;
  } else {
    return 0xFFFD;
  }
  // The last continuation byte sits at i + n, so a sequence cut off by the end of the text is
  // refused before it is read. *pos is still i + 1, and the bytes after the lead are decoded again
  // on their own.
  if (i + n >= s.size()) return 0xFFFD;
  for (size_t k = 1; k <= n; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | (t & 0x3F);
  }
  // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF (F4 90 80
  // 80) and encoded surrogates (ED A0 80).
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  *pos = i + n + 1;
  return c;
}

// The rule for the BMP, where nearly every text lies, looked up directly;
// the tables' runs and pairs beyond it.
struct BmpRule {
  BmpRule() {
    for (uint32_t c = 0; c < 0x10000; ++c) key[c] = static_cast<char16_t>(c);
    for (size_t i = 0; i < kWordRunCount && kWordRuns[i][0] < 0x10000; ++i) {
      for (uint32_t c = kWordRuns[i][0]; c <= kWordRuns[i][1] && c < 0x10000;
           ++c) {
        word[c >> 3] |= static_cast<uint8_t>(1u << (c & 7));
      }
    }
    for (size_t i = 0; i < kFoldPairCount && kFoldPairs[i][0] < 0x10000; ++i)
      key[kFoldPairs[i][0]] = static_cast<char16_t>(kFoldPairs[i][1]);
  }
  char16_t key[0x10000];
  uint8_t word[0x10000 / 8] = {};
};

const BmpRule& Bmp() {
  static const BmpRule* rule = new BmpRule();
  return *rule;
}

}  // namespace

bool IsWordChar(char32_t c) {
  if (c < 0x80)
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  if (c < 0x10000) return Bmp().word[c >> 3] >> (c & 7) & 1;
  const uint32_t(*end)[2] = kWordRuns + kWordRunCount;
  const uint32_t(*run)[2] = std::upper_bound(
      kWordRuns, end, static_cast<uint32_t>(c),
      [](uint32_t v, const uint32_t(&r)[2]) { return v < r[0]; });
  // upper_bound gives the first run that starts after c, so only the run before it can hold c;
  // there is none when c lies below the first run.
  return run != kWordRuns && c <= run[-1][1];
}

char32_t WordKey(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  if (c < 0x10000) return Bmp().key[c];
  const uint32_t(*end)[2] = kFoldPairs + kFoldPairCount;
  const uint32_t(*pair)[2] = std::lower_bound(
      kFoldPairs, end, static_cast<uint32_t>(c),
      [](const uint32_t(&p)[2], uint32_t v) { return p[0] < v; });
  return pair != end && (*pair)[0] == c ? (*pair)[1] : c;
}

std::vector<WordToken> TextWords(const std::u16string& text) {
  std::vector<WordToken> words;
  WordToken word;
  bool in_word = false;
  size_t i = 0;
  while (i < text.size()) {
    const size_t at = i;
    char32_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 &&
        text[i] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    }
    if (IsWordChar(c)) {
      if (!in_word) {
        word.start = at;
        word.key.clear();
        in_word = true;
      }
      const char32_t k = WordKey(c);
      if (k != 0) AppendUtf16(k, &word.key);
      // Moves on even when the key is 0, so a combining mark at the end of a word stays inside its
      // [start, end) range.
      word.end = i;
      continue;
    }
    if (in_word && !word.key.empty()) words.push_back(word);
    in_word = false;
  }
  if (in_word && !word.key.empty()) words.push_back(word);
  return words;
}

std::string FoldedWords(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t word_start = std::string::npos;  // where the word's key begins
  size_t pos = 0;
  auto end_word = [&out, &word_start]() {
    if (word_start == std::string::npos) return;
    // A word of ignored marks added nothing after its separator, so the separator goes too;
    // otherwise two spaces would part its neighbours. At word_start 0 no separator was written.
    if (out.size() == word_start && word_start > 0) out.pop_back();
    word_start = std::string::npos;
  };
  while (pos < utf8.size()) {
    const char32_t c = NextUtf8(utf8, &pos);
    if (!IsWordChar(c)) {
      end_word();
      continue;
    }
    if (word_start == std::string::npos) {
      if (!out.empty()) out.push_back(' ');
      word_start = out.size();
    }
    const char32_t k = WordKey(c);
    if (k != 0) AppendUtf8(k, &out);
  }
  end_word();
  return out;
}

}  // namespace tovalmere
