// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What MultiByteToWideChar makes of each byte of the single-byte ANSI code
// pages, as data (codepage_decode_tables.cc, made by
// scripts/gen-codepage-decode). The POSIX decoder uses it; the Windows tests
// check it against the real function.

#ifndef TOVALMERE_CODEPAGE_CODEPAGE_DECODE_TABLES_H_
#define TOVALMERE_CODEPAGE_CODEPAGE_DECODE_TABLES_H_

namespace tovalmere {

// For code page 874 and 1250 to 1258: 128 units, the one each byte
// 0x80..0xFF stands for, indexed by byte - 0x80. nullptr for any other code
// page. Bytes below 0x80 stand for themselves.
const char16_t* CodePageHighUnits(int codepage);

}  // namespace tovalmere

#endif  // TOVALMERE_CODEPAGE_CODEPAGE_DECODE_TABLES_H_
