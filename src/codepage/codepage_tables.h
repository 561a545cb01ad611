// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What WideCharToMultiByte makes of each UTF-16 unit in the single-byte ANSI
// code pages, as data (codepage_tables.cc, made by scripts/gen-codepage-tables).
// The POSIX converter uses it; the Windows tests check it against the real
// function.

#ifndef TOVALMERE_CODEPAGE_CODEPAGE_TABLES_H_
#define TOVALMERE_CODEPAGE_CODEPAGE_TABLES_H_

namespace tovalmere {

// For code page 874 and 1250 to 1258: 65536 bytes, the byte each UTF-16 unit
// becomes, indexed by the unit. nullptr for any other code page.
const unsigned char* CodePageTable(int codepage);

}  // namespace tovalmere

#endif  // TOVALMERE_CODEPAGE_CODEPAGE_TABLES_H_
