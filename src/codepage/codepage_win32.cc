// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <windows.h>

#include <climits>

#include "codepage/codepage.h"
#include "codepage/codepage_locale.h"

namespace tovalmere {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "WCHAR is a UTF-16 unit");

int SystemAnsiCodePage() { return static_cast<int>(GetACP()); }

int ResolveAnsiCodePage(int codepage) { return codepage; }

bool IsSupportedCodePage(int codepage) {
  // The system's own code page is always taken as it is, also where it is a
  // multi-byte one: that is what the host's other programs read.
  if (codepage == kAnsiCodePage) return true;
  return IsSingleByteAnsiCodePage(codepage) &&
         IsValidCodePage(static_cast<UINT>(codepage));
}

bool ConvertToCodePage(int codepage, const char16_t* units, size_t n,
                       std::string* out) {
  out->clear();
  if (!IsSupportedCodePage(codepage)) return false;
  if (n == 0) return true;  // the function fails on a count of 0
  if (n > static_cast<size_t>(INT_MAX / 4)) return false;
  const UINT cp =
      codepage == kAnsiCodePage ? CP_ACP : static_cast<UINT>(codepage);
  const wchar_t* in = reinterpret_cast<const wchar_t*>(units);
  const int len = WideCharToMultiByte(cp, 0, in, static_cast<int>(n), nullptr,
                                      0, nullptr, nullptr);
  if (len <= 0) return false;
  out->resize(static_cast<size_t>(len));
  const int written = WideCharToMultiByte(cp, 0, in, static_cast<int>(n),
                                          &(*out)[0], len, nullptr, nullptr);
  if (written != len) {
    out->clear();
    return false;
  }
  return true;
}

}  // namespace tovalmere
