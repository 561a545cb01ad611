// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Reading numbers and names out of text: contact numbers are file names, so
// the operations and the tool share these. None keeps state.

#ifndef TOVALMERE_UTIL_TEXT_H_
#define TOVALMERE_UTIL_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tovalmere {

// The number at the start of text: blanks (code 32) skipped, then an
// optional sign and decimal digits, or a hexadecimal prefix ("$", "x", "X",
// "0x", "0X") and hex digits. A character that is no digit ends the number
// early, and the sign is then dropped ("-12x" gives 12). No digit at all
// gives 0. Digits accumulate modulo 2^32, read as a signed 32-bit value.
int32_t TextToInt(std::string_view text);

// The characters after the last separator of text; all of text when it has
// none or ends in one. Only the platform's separator counts.
std::string LastPathPart(const std::string& text, char separator);

// True when every character is one of 0-9; true for an empty text.
bool IsAllDigits(const std::string& text);

}  // namespace tovalmere

#endif  // TOVALMERE_UTIL_TEXT_H_
