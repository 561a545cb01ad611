// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <windows.h>

#include <climits>

#include "platform/codepage.h"
#include "platform/codepage_locale.h"

namespace tovalmere {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "WCHAR is a UTF-16 unit");

int SystemAnsiCodePage() { return static_cast<int>(GetACP()); }

bool IsSupportedCodePage(int codepage) {
  if (codepage == kAnsiCodePage) codepage = SystemAnsiCodePage();
  // Only single-byte pages: the result is one byte per unit, as on POSIX.
  return IsSingleByteAnsiCodePage(codepage) &&
         IsValidCodePage(static_cast<UINT>(codepage));
}

bool ConvertToCodePage(int codepage, const char16_t* units, size_t n,
                       std::string* out) {
  out->clear();
  if (!IsSupportedCodePage(codepage)) return false;
  const UINT cp =
      codepage == kAnsiCodePage ? CP_ACP : static_cast<UINT>(codepage);
  out->resize(n);
  // The function counts in ints (and fails on a count of 0), so a longer
  // text goes in pieces, never splitting a surrogate pair.
  size_t done = 0;
  while (done < n) {
    size_t count = n - done;
    if (count > INT_MAX / 2) {
      count = INT_MAX / 2;
      if (units[done + count - 1] >= 0xD800 &&
          units[done + count - 1] <= 0xDBFF) {
        --count;
      }
    }
    const int written = WideCharToMultiByte(
        cp, 0, reinterpret_cast<const wchar_t*>(units + done),
        static_cast<int>(count), &(*out)[done], static_cast<int>(count),
        nullptr, nullptr);
    if (written != static_cast<int>(count)) {
      // A single-byte page gives one byte per unit; the system failed.
      out->clear();
      return false;
    }
    done += count;
  }
  return true;
}

}  // namespace tovalmere
