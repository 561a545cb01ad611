// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <windows.h>

#include <climits>

#include "codepage/codepage.h"
#include "codepage/codepage_decode.h"

namespace tovalmere {

bool ConvertFromCodePage(int codepage, const char* bytes, size_t n,
                         std::u16string* out) {
  out->clear();
  if (!IsSupportedCodePage(codepage)) return false;
  if (n == 0) return true;  // the function fails on a count of 0
  if (n > static_cast<size_t>(INT_MAX)) return false;
  const UINT cp =
      codepage == kAnsiCodePage ? CP_ACP : static_cast<UINT>(codepage);
  const int len =
      MultiByteToWideChar(cp, 0, bytes, static_cast<int>(n), nullptr, 0);
  if (len <= 0) return false;
  out->resize(static_cast<size_t>(len));
  wchar_t* units = reinterpret_cast<wchar_t*>(&(*out)[0]);
  if (MultiByteToWideChar(cp, 0, bytes, static_cast<int>(n), units, len) !=
      len) {
    out->clear();
    return false;
  }
  return true;
}

}  // namespace tovalmere
