// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "utf8_table.h"

#include "codepage/codepage_decode.h"
#include "utf8.h"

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
  return true;
}

void Utf8Table::Append(const char* bytes, size_t n, std::string* out) const {
  size_t at = out->size();
  out->resize(at + 3 * n);  // a unit of the BMP takes at most 3 bytes
  char* dst = &(*out)[0];
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80 && len_[b] == 1) {
      dst[at++] = utf8_[b][0];
      continue;
    }
    for (uint8_t k = 0; k < len_[b]; ++k) dst[at++] = utf8_[b][k];
  }
  out->resize(at);
}

}  // namespace tovalmere
