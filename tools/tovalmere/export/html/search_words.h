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

// Writes the UTF-8 of c (at most 4 bytes) at out; returns how many.
inline size_t PutUtf8(uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | c >> 6);
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | c >> 18);
  out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

template <typename Visit>
void ForEachWord(std::string_view utf8, Visit visit) {
  // Every message goes through here: the word is built in place, with no
  // allocation.
  char word[kMaxWordChars * 4];
  size_t size = 0, chars = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const unsigned char b = static_cast<unsigned char>(utf8[pos]);
    if (b < 0x80) {  // most text: no decoding, no call
      ++pos;
      const unsigned char lower = b | 0x20;
      if ((b >= '0' && b <= '9') || (lower >= 'a' && lower <= 'z')) {
        if (chars < kMaxWordChars)
          word[size++] = static_cast<char>(b >= 'A' && b <= 'Z' ? lower : b);
        ++chars;
        continue;
      }
    } else {
      const uint32_t c = NextCodePoint(utf8, &pos);
      if (IsWordCodePoint(c)) {
        if (chars < kMaxWordChars)
          size += PutUtf8(FoldCodePoint(c), word + size);
        ++chars;
        continue;
      }
    }
    if (chars >= kMinWordChars) visit(std::string_view(word, size));
    size = chars = 0;
  }
  if (chars >= kMinWordChars) visit(std::string_view(word, size));
}

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_WORDS_H_
