// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Whether a code page holds a text: what ConvertToCodePage makes of it reads
// back as the same characters. A character it lacks comes out as a
// look-alike or '?' and is lost.

#ifndef TOVALMERE_CODEPAGE_CODEPAGE_HELD_H_
#define TOVALMERE_CODEPAGE_CODEPAGE_HELD_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovalmere {

// The code pages histories are written in, in this order.
constexpr int kHistoryCodePages[] = {874,  1250, 1251, 1252, 1253,
                                     1254, 1255, 1256, 1257, 1258};
constexpr size_t kHistoryCodePageCount =
    sizeof(kHistoryCodePages) / sizeof(kHistoryCodePages[0]);
// One bit per code page of kHistoryCodePages, bit i for entry i.
constexpr uint32_t kAllHistoryCodePages = (1u << kHistoryCodePageCount) - 1;

// The characters of units (n UTF-16 units) that bytes, their conversion
// into codepage, does not hold: those that read back as another. A surrogate
// pair counts once.
size_t CharactersNotHeld(int codepage, const char16_t* units, size_t n,
                         const std::string& bytes);

// The code pages of kHistoryCodePages, as bits, that hold every character
// of units.
uint32_t CodePagesHolding(const char16_t* units, size_t n);

// The bit of codepage in kHistoryCodePages; 0 for another.
uint32_t CodePageBit(int codepage);

}  // namespace tovalmere

#endif  // TOVALMERE_CODEPAGE_CODEPAGE_HELD_H_
