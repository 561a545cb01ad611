// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "text/utf8_table.h"

#include <cstring>

#include "codepage/codepage_decode.h"
#include "text/utf8.h"

namespace tovalmere {

bool Utf8Table::Load(int codepage) {
  char all[256];
  for (int b = 0; b < 256; ++b) all[b] = static_cast<char>(b);
  std::u16string units;
  if (!ConvertFromCodePage(codepage, all, sizeof all, &units) ||
      units.size() != 256) {
    return false;
  }
  for (int b = 0; b < 256; ++b) {
    units_[b] = units[static_cast<size_t>(b)];
    const std::string one =
        Utf16ToUtf8(units.substr(static_cast<size_t>(b), 1));
    len_[b] = static_cast<uint8_t>(one.size());
    for (size_t i = 0; i < one.size() && i < 4; ++i) utf8_[b][i] = one[i];
  }
  ascii_kept_ = true;
  for (int b = 0; b < 0x80; ++b)
    ascii_kept_ = ascii_kept_ && len_[b] == 1 && utf8_[b][0] == b;
  return true;
}

void Utf8Table::Append(const char* bytes, size_t n, std::string* out) const {
  size_t at = out->size();
  // A unit of the BMP takes at most 3 bytes; each is copied as 4.
  out->resize(at + 3 * n + 1);
  char* dst = &(*out)[0];
  size_t i = 0;
  while (i < n) {
    // Texts are mostly ASCII, which most code pages keep as it is: 8 bytes
    // at a time while none has its top bit set.
    if (ascii_kept_ && i + 8 <= n) {
      uint64_t eight;
      std::memcpy(&eight, bytes + i, 8);
      if ((eight & 0x8080808080808080u) == 0) {
        std::memcpy(dst + at, &eight, 8);
        at += 8;
        i += 8;
        continue;
      }
    }
    const unsigned char b = static_cast<unsigned char>(bytes[i++]);
    std::memcpy(dst + at, utf8_[b], 4);
    at += len_[b];
  }
  out->resize(at);
}

}  // namespace tovalmere
