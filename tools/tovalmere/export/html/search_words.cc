// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/search_words.h"

namespace tovalmere {

uint32_t FoldCodePoint(uint32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if (c < 0x100) return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 32 : c;
  if (c < 0x180) {
    // Latin Extended-A: capital and small letters in pairs, capital first;
    // the pairs change step at U+0139 and U+0179.
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    if ((c <= 0x137 || (c >= 0x14A && c <= 0x177)) && c % 2 == 0) return c + 1;
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) &&
        c % 2 == 1) {
      return c + 1;
    }
    return c;
  }
  if (c >= 0x400 && c < 0x530) {
    if (c == 0x401 || c == 0x451) return 0x435;  // ё as е
    if (c <= 0x40F) return c + 0x50;
    if (c <= 0x42F) return c + 0x20;
    if (c == 0x4C0) return 0x4CF;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) ||
        c >= 0x4D0) {
      return c % 2 == 0 ? c + 1 : c;
    }
    if (c >= 0x4C1 && c <= 0x4CE) return c % 2 == 1 ? c + 1 : c;
  }
  return c;
}

bool IsWordCodePoint(uint32_t c) {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
  }
  if (c < 0xC0) return false;  // C1 controls, Latin-1 punctuation and signs
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xD800 && c <= 0xDFFF) return false;  // surrogates
  if (c >= 0xFE00 && c <= 0xFE0F) return false;  // variation selectors
  if (c >= 0xFFF0 && c <= 0xFFFF) return false;  // specials, U+FFFD among them
  if (c >= 0x1F000 && c <= 0x1FAFF) return false;  // emoji and pictographs
  return c <= 0x10FFFF;
}

uint32_t NextCodePoint(std::string_view s, size_t* pos) {
  const size_t i = *pos;
  const unsigned char b = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  uint32_t c = 0, least = 0;
  if (b < 0x80) {
    *pos = i + 1;
    return b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    n = 1, c = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 2, c = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 3, c = b & 0x07, least = 0x10000;
  } else {
    *pos = i + 1;
    return 0xFFFD;
  }
  if (i + n >= s.size()) {
    *pos = i + 1;
    return 0xFFFD;
  }
  for (size_t k = 1; k <= n; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) {
      *pos = i + 1;
      return 0xFFFD;
    }
    c = c << 6 | (t & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    *pos = i + 1;
    return 0xFFFD;
  }
  *pos = i + n + 1;
  return c;
}

void AppendUtf8(uint32_t c, std::string* out) {
  char bytes[4];
  out->append(bytes, PutUtf8(c, bytes));
}

}  // namespace tovalmere
