// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/utf8.h"

namespace tovalmere {

std::u16string DecodeUtf8(const std::string& bytes) {
  const size_t n = bytes.size();
  if (n == 0) return std::u16string();
  // No text decodes to more units than it has bytes.
  std::u16string units(n, u'\0');
  char16_t* out = &units[0];
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0, o = 0;
  while (i < n) {
    const unsigned lead = in[i];
    if (lead < 0x80) {
      out[o++] = static_cast<char16_t>(lead);
      ++i;
    } else if ((lead & 0xE0) == 0xC0) {
      if (i + 1 >= n) return std::u16string();  // cut off at the end
      const unsigned c = in[i + 1];
      if ((c & 0xC0) != 0x80) return std::u16string();
      out[o++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (c & 0x3F));
      i += 2;
    } else if ((lead & 0xF0) == 0xE0) {
      if (i + 2 >= n) return std::u16string();
      const unsigned c1 = in[i + 1], c2 = in[i + 2];
      if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) return std::u16string();
      out[o++] = static_cast<char16_t>(((lead & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F));
      i += 3;
    } else {
      return std::u16string();  // a continuation byte, or four bytes and more
    }
  }
  units.resize(o);
  return units;
}

}  // namespace tovalmere
