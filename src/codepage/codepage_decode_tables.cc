// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The UTF-16 unit each byte 0x80..0xFF of each single-byte ANSI code page
// stands for (codepage_decode_tables_data.inc, made by
// scripts/gen-codepage-data); bytes below 0x80 are ASCII in all of them.

#include "codepage/codepage_decode_tables.h"

namespace tovalmere {
namespace {

#include "codepage/codepage_decode_tables_data.inc"

}  // namespace

const char16_t* CodePageHighUnits(int codepage) {
  switch (codepage) {
    case 874:
      return kHigh874;
    case 1250:
      return kHigh1250;
    case 1251:
      return kHigh1251;
    case 1252:
      return kHigh1252;
    case 1253:
      return kHigh1253;
    case 1254:
      return kHigh1254;
    case 1255:
      return kHigh1255;
    case 1256:
      return kHigh1256;
    case 1257:
      return kHigh1257;
    case 1258:
      return kHigh1258;
    default:
      return nullptr;
  }
}

}  // namespace tovalmere
