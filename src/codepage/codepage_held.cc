// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "codepage/codepage_held.h"

#include "codepage/codepage.h"
#include "codepage/codepage_decode.h"

namespace tovalmere {

size_t CharactersNotHeld(int codepage, const char16_t* units, size_t n,
                         const std::string& bytes) {
  std::u16string back;
  if (!ConvertFromCodePage(codepage, bytes.data(), bytes.size(), &back) ||
      back.size() != n) {
    // The single-byte code pages give one byte per unit; a conversion that
    // does not has lost them all.
    return n;
  }
  size_t lost = 0;
  for (size_t i = 0; i < n; ++i) {
    if (back[i] != units[i] && !(units[i] >= 0xDC00 && units[i] <= 0xDFFF))
      ++lost;
  }
  return lost;
}

uint32_t CodePagesHolding(const char16_t* units, size_t n) {
  bool plain = true;
  for (size_t i = 0; i < n && plain; ++i) plain = units[i] < 0x80;
  if (plain) return kAllHistoryCodePages;
  uint32_t holding = 0;
  std::string bytes;
  for (size_t i = 0; i < kHistoryCodePageCount; ++i) {
    if (ConvertToCodePage(kHistoryCodePages[i], units, n, &bytes) &&
        CharactersNotHeld(kHistoryCodePages[i], units, n, bytes) == 0) {
      holding |= 1u << i;
    }
  }
  return holding;
}

uint32_t CodePageBit(int codepage) {
  for (size_t i = 0; i < kHistoryCodePageCount; ++i) {
    if (kHistoryCodePages[i] == codepage) return 1u << i;
  }
  return 0;
}

}  // namespace tovalmere
