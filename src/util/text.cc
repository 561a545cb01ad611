// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "util/text.h"

namespace tovalmere {

namespace {

// Gives -1 for a character that is no hex digit, which TextToInt takes as the end of the number.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int32_t TextToInt(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  unsigned base = 10;
  // A sign rules out a hex prefix, since only one branch runs: "-0x10" stays in base 10, reads the
  // 0, stops at the x and gives 0.
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  } else if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' &&
             (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Unsigned, so that too many digits wrap around instead of overflowing a signed value, which
  // would be undefined.
  uint32_t value = 0;
  bool any = false;
  for (; i < n; ++i) {
    int d = base == 16
                ? HexValue(text[i])
                : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) return any ? static_cast<int32_t>(value) : 0;
    value = value * base + static_cast<uint32_t>(d);
    any = true;
  }
  if (!any) return 0;
  // Negates modulo 2^32: 2147483648 maps to itself and is returned as INT32_MIN.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

std::string LastPathPart(const std::string& text, char separator) {
  size_t at = text.rfind(separator);
  if (at == std::string::npos || at + 1 == text.size()) return text;
  return text.substr(at + 1);
}

// The range test also turns down bytes above 127, whether char is signed or not.
bool IsAllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace tovalmere
