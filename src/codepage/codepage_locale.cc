// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "codepage/codepage_locale.h"

#include "codepage/codepage.h"

namespace tovalmere {

namespace {

constexpr int kDefaultCodePage = 1252;

struct Language {
  const char* name;
  int codepage;
};

// The ANSI code page Windows gives each language; all others get 1252.
constexpr Language kLanguages[] = {
    {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"sr", 1251},
    {"mk", 1251}, {"cs", 1250}, {"pl", 1250}, {"sk", 1250}, {"hu", 1250},
    {"sl", 1250}, {"hr", 1250}, {"ro", 1250}, {"sq", 1250}, {"el", 1253},
    {"tr", 1254}, {"az", 1254}, {"he", 1255}, {"ar", 1256}, {"fa", 1256},
    {"ur", 1256}, {"et", 1257}, {"lv", 1257}, {"lt", 1257}, {"vi", 1258},
    {"th", 874},
};

}  // namespace

int AnsiCodePageForLocale(const std::string& locale_name) {
  // "language[_territory][.codeset][@modifier]": only the language counts.
  const std::string language =
      locale_name.substr(0, locale_name.find_first_of("_.@"));
  for (const Language& entry : kLanguages) {
    if (language == entry.name) return entry.codepage;
  }
  return kDefaultCodePage;
}

bool IsSingleByteAnsiCodePage(int codepage) {
  return codepage == 874 || (codepage >= 1250 && codepage <= 1258);
}

}  // namespace tovalmere
