// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// POSIX has no ANSI code page: the locale's name stands in for it, and the
// conversion is the tables taken from the Windows function.

#include <cstdlib>

#include "codepage/codepage.h"
#include "codepage/codepage_tables.h"

namespace tovalmere {

int SystemAnsiCodePage() {
  // The variables in the order setlocale() consults them.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
      return AnsiCodePageForLocale(value);
    }
  }
  return AnsiCodePageForLocale("C");
}

int ResolveAnsiCodePage(int codepage) {
  return codepage == kAnsiCodePage ? SystemAnsiCodePage() : codepage;
}

bool IsSupportedCodePage(int codepage) {
  if (codepage == kAnsiCodePage) codepage = SystemAnsiCodePage();
  return CodePageTable(codepage) != nullptr;
}

bool ConvertToCodePage(int codepage, const char16_t* units, size_t n,
                       std::string* out) {
  out->clear();
  if (codepage == kAnsiCodePage) codepage = SystemAnsiCodePage();
  const unsigned char* table = CodePageTable(codepage);
  if (table == nullptr) return false;
  out->resize(n);
  char* bytes = &(*out)[0];
  for (size_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<char>(table[units[i]]);
  }
  return true;
}

}  // namespace tovalmere
