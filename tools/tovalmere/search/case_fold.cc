// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "search/case_fold.h"

namespace tovalmere {

namespace {

// A block where capitals and small letters alternate, a capital first.
struct Pairs {
  char16_t first, last;
};

// Where the alternation holds without a break; a lone letter between two
// blocks shifts the parity, so each block starts anew.
constexpr Pairs kPairs[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x0139, 0x0148}, {0x014A, 0x0177},
    {0x0179, 0x017E}, {0x0182, 0x0185}, {0x01A0, 0x01A5}, {0x01AF, 0x01B0},
    {0x01B3, 0x01B6}, {0x01CD, 0x01DC}, {0x01DE, 0x01EF}, {0x01F8, 0x021F},
    {0x0222, 0x0233}, {0x0246, 0x024F}, {0x03D8, 0x03EF}, {0x0460, 0x0481},
    {0x048A, 0x04BF}, {0x04C1, 0x04CE}, {0x04D0, 0x052F}, {0x1E00, 0x1E95},
    {0x1EA0, 0x1EFF},
};

}  // namespace

char16_t FoldCase(char16_t u) {
  if (u < 0x80)
    return u >= 'A' && u <= 'Z' ? static_cast<char16_t>(u + 0x20) : u;
  if (u >= 0x00C0 && u <= 0x00DE && u != 0x00D7)
    return static_cast<char16_t>(u + 0x20);
  if (u < 0x0100) return u;
  if (u >= 0x0410 && u <= 0x042F)
    return static_cast<char16_t>(u + 0x20);  // А..Я
  if (u >= 0x0400 && u <= 0x040F)
    return static_cast<char16_t>(u + 0x50);  // Ѐ..Џ
  if (u >= 0x0391 && u <= 0x03AB && u != 0x03A2)
    return static_cast<char16_t>(u + 0x20);
  switch (u) {
    case 0x0178:
      return 0x00FF;  // Ÿ
    case 0x0386:
      return 0x03AC;
    case 0x0388:
      return 0x03AD;
    case 0x0389:
      return 0x03AE;
    case 0x038A:
      return 0x03AF;
    case 0x038C:
      return 0x03CC;
    case 0x038E:
      return 0x03CD;
    case 0x038F:
      return 0x03CE;
    case 0x03C2:
      return 0x03C3;  // final sigma
    case 0x04C0:
      return 0x04CF;
    case 0x1E9E:
      return 0x00DF;  // capital sharp s
    default:
      break;
  }
  for (const Pairs& p : kPairs) {
    if (u >= p.first && u <= p.last)
      return (u - p.first) % 2 == 0 ? static_cast<char16_t>(u + 1) : u;
  }
  return u;
}

std::u16string FoldCase(const std::u16string& text) {
  std::u16string out(text);
  for (char16_t& u : out) u = FoldCase(u);
  return out;
}

bool IsWordUnit(char16_t u) {
  if (u < 0x80) {
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') ||
           (u >= 'A' && u <= 'Z');
  }
  if (u < 0xC0)
    return u == 0xAA || u == 0xB2 || u == 0xB3 || u == 0xB5 || u == 0xB9 ||
           u == 0xBA || (u >= 0xBC && u <= 0xBE);
  if (u == 0xD7 || u == 0xF7) return false;
  if (u >= 0x02C2 && u <= 0x02C5) return false;  // modifier symbols
  if (u == 0x037E || u == 0x0387)
    return false;                 // Greek question mark, ano teleia
  if (u == 0x0482) return false;  // Cyrillic thousands sign
  if (u >= 0x055A && u <= 0x055F) return false;  // Armenian punctuation
  if (u == 0x05BE || u == 0x05C0 || u == 0x05C3 || u == 0x05C6 || u == 0x05F3 ||
      u == 0x05F4) {
    return false;  // Hebrew punctuation
  }
  if ((u >= 0x0600 && u <= 0x060F) || u == 0x061B || u == 0x061F ||
      (u >= 0x066A && u <= 0x066D) || u == 0x06D4) {
    return false;  // Arabic punctuation
  }
  if (u == 0x0E3F || u == 0x0E4F || u == 0x0E5A || u == 0x0E5B)
    return false;  // Thai signs
  if (u >= 0x2000 && u <= 0x2BFF) {
    // Punctuation, symbols, arrows, shapes; the letterlike and number
    // forms in between are words.
    return (u >= 0x2070 && u <= 0x209F) ||
           (u >= 0x2100 && u <= 0x214F && u != 0x2116) ||
           (u >= 0x2150 && u <= 0x218F) || (u >= 0x2460 && u <= 0x249B);
  }
  if (u >= 0x3000 && u <= 0x303F)
    return u == 0x3005 || u == 0x3006 || u == 0x3007;
  if (u >= 0xD800 && u <= 0xDFFF)
    return true;  // beyond the BMP: letters as a rule
  if (u >= 0xFE10 && u <= 0xFE6F) return false;  // vertical and small forms
  if (u >= 0xFF00 && u <= 0xFF0F) return false;
  if (u >= 0xFF1A && u <= 0xFF20) return false;
  if (u >= 0xFF3B && u <= 0xFF40) return false;
  if (u >= 0xFF5B && u <= 0xFF65) return false;
  if (u == 0xFEFF || u >= 0xFFF0) return false;
  return true;
}

}  // namespace tovalmere
