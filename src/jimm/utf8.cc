// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/utf8.h"

namespace tovalmere {

size_t DecodeUtf8(const char* bytes, size_t n, char16_t* out) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
  size_t i = 0, o = 0;
  while (i < n) {
    const unsigned lead = in[i];
    if (lead < 0x80) {
      out[o++] = static_cast<char16_t>(lead);
      ++i;
    } else if ((lead & 0xE0) == 0xC0) {
      if (i + 1 >= n) return 0;  // cut off at the end
      const unsigned c = in[i + 1];
      if ((c & 0xC0) != 0x80) return 0;
      out[o++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (c & 0x3F));
      i += 2;
    } else if ((lead & 0xF0) == 0xE0) {
      if (i + 2 >= n) return 0;
      const unsigned c1 = in[i + 1], c2 = in[i + 2];
      if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) return 0;
      out[o++] = static_cast<char16_t>(((lead & 0x0F) << 12) |
                                       ((c1 & 0x3F) << 6) | (c2 & 0x3F));
      i += 3;
    } else {
      return 0;  // a continuation byte, or four bytes and more
    }
  }
  return o;
}

std::u16string DecodeUtf8(const std::string& bytes) {
  std::u16string units(bytes.size(), u'\0');
  units.resize(DecodeUtf8(bytes.data(), bytes.size(),
                          units.empty() ? nullptr : &units[0]));
  return units;
}

}  // namespace tovalmere
