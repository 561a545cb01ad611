// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The words the HTML export's search knows a message by. A word is a run of
// letters and digits; it is folded to lower case for Latin and Cyrillic
// letters (and ё is read as е, as most people type it), and cut to
// kMaxWordChars characters. assets/tovalmere.js splits and folds what is
// typed into the search box by the same rules; the two must change together.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_WORDS_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_WORDS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tovalmere {

constexpr size_t kMinWordChars = 2;   // shorter words are not indexed
constexpr size_t kMaxWordChars = 32;  // longer ones are cut here

// The lower-case form of a code point, for Latin and Cyrillic letters; any
// other code point is returned unchanged.
uint32_t FoldCodePoint(uint32_t c);

// Whether c belongs to a word: letters and digits of any script, not
// punctuation, symbols, spaces or emoji.
bool IsWordCodePoint(uint32_t c);

// Calls visit(word) for each word of utf8, folded, in order (repeats
// included). The view is valid during the call only.
template <typename Visit>
void ForEachWord(std::string_view utf8, Visit visit);

// Decodes one code point at utf8[*pos] and moves *pos past it; malformed
// bytes count as U+FFFD, one byte each.
uint32_t NextCodePoint(std::string_view utf8, size_t* pos);
void AppendUtf8(uint32_t c, std::string* out);

template <typename Visit>
void ForEachWord(std::string_view utf8, Visit visit) {
  std::string word;
  size_t chars = 0;
  auto flush = [&] {
    if (chars >= kMinWordChars) visit(std::string_view(word));
    word.clear();
    chars = 0;
  };
  size_t pos = 0;
  while (pos < utf8.size()) {
    const unsigned char b = static_cast<unsigned char>(utf8[pos]);
    if (b < 0x80) {  // most text: no decoding, no call
      ++pos;
      const unsigned char lower = b | 0x20;
      if ((b >= '0' && b <= '9') || (lower >= 'a' && lower <= 'z')) {
        if (chars < kMaxWordChars)
          word.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? lower : b));
        ++chars;
      } else {
        flush();
      }
      continue;
    }
    const uint32_t c = NextCodePoint(utf8, &pos);
    if (!IsWordCodePoint(c)) {
      flush();
      continue;
    }
    if (chars < kMaxWordChars) AppendUtf8(FoldCodePoint(c), &word);
    ++chars;
  }
  flush();
}

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_WORDS_H_
