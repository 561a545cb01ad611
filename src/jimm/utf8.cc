// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/utf8.h"

namespace tovalmere {

std::u16string DecodeUtf8(const std::string& bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned lead = static_cast<unsigned char>(bytes[i]);
    unsigned value;
    size_t follow;
    if (lead < 0x80) {
      value = lead;
      follow = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      value = lead & 0x1F;
      follow = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      value = lead & 0x0F;
      follow = 2;
    } else {
      return std::u16string();
    }
    if (follow > n - i - 1) return std::u16string();
    for (size_t k = 1; k <= follow; ++k) {
      const unsigned c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return std::u16string();
      value = (value << 6) | (c & 0x3F);
    }
    units.push_back(static_cast<char16_t>(value));
    i += follow + 1;
  }
  return units;
}

}  // namespace tovalmere
