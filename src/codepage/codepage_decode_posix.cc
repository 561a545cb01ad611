// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "codepage/codepage.h"
#include "codepage/codepage_decode.h"
#include "codepage/codepage_decode_tables.h"

namespace tovalmere {

bool ConvertFromCodePage(int codepage, const char* bytes, size_t n,
                         std::u16string* out) {
  out->clear();
  if (codepage == kAnsiCodePage) codepage = SystemAnsiCodePage();
  const char16_t* high = CodePageHighUnits(codepage);
  if (high == nullptr) return false;
  out->resize(n);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    (*out)[i] = b < 0x80 ? static_cast<char16_t>(b) : high[b - 0x80];
  }
  return true;
}

}  // namespace tovalmere
