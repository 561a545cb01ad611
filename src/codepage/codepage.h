// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Turning UTF-16 text into the single-byte ANSI code page that history texts
// are kept in. On Windows this is WideCharToMultiByte; on POSIX it is tables
// taken from that very function, so both builds write the same bytes.

#ifndef TOVALMERE_CODEPAGE_CODEPAGE_H_
#define TOVALMERE_CODEPAGE_CODEPAGE_H_

#include <cstddef>
#include <string>

namespace tovalmere {

// Stands for the system's ANSI code page.
constexpr int kAnsiCodePage = 0;

// The system's ANSI code page. On POSIX: the code page Windows gives the
// locale named by LC_ALL, else LC_CTYPE, else LANG (1252 for C and POSIX).
int SystemAnsiCodePage();

// The ANSI code page Windows gives a locale name such as "ru_RU.UTF-8".
int AnsiCodePageForLocale(const std::string& locale_name);

// codepage, with kAnsiCodePage turned into the page it stands for where
// finding that page costs something at every conversion (POSIX: reading the
// locale variables); on Windows kAnsiCodePage stays, the system converting
// into its own page directly. Converting into the result gives the same
// bytes as converting into codepage, so a caller converting many texts
// resolves it once.
int ResolveAnsiCodePage(int codepage);

// True when ConvertToCodePage can convert into codepage: one of the
// single-byte ANSI pages (874, 1250-1258), or kAnsiCodePage.
bool IsSupportedCodePage(int codepage);

// Converts n UTF-16 code units into codepage (kAnsiCodePage: the system's),
// one byte per unit, exactly as WideCharToMultiByte with no flags and no
// default character: best-fit mappings included, '?' for a unit the code
// page cannot show. Returns false, leaving *out empty, for a code page that
// is not supported.
bool ConvertToCodePage(int codepage, const char16_t* units, size_t n,
                       std::string* out);

}  // namespace tovalmere

#endif  // TOVALMERE_CODEPAGE_CODEPAGE_H_
