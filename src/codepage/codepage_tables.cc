// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The byte every UTF-16 unit becomes in each single-byte ANSI code page,
// kept as runs (codepage_tables_data.inc, made by scripts/gen-codepage-data):
// from a run's first unit up to the next run's (0x10000 after the last),
// unit u becomes byte + step * (u - first), step 0 or 1. A code page's runs
// are expanded into a 65536-byte table the first time it is used.

#include "codepage/codepage_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovalmere {
namespace {

struct Run {
  uint16_t first;
  uint8_t byte;
  uint8_t step;
};

using Table = std::array<unsigned char, 0x10000>;

// Runs that start at unit 0, ascend and never pass byte 0xFF.
template <size_t N>
constexpr bool WellFormed(const Run (&runs)[N]) {
  if (runs[0].first != 0) return false;
  for (size_t i = 0; i < N; ++i) {
    const uint32_t end = i + 1 < N ? runs[i + 1].first : 0x10000u;
    if (end <= runs[i].first || runs[i].step > 1) return false;
    if (runs[i].byte + runs[i].step * (end - 1 - runs[i].first) > 0xFF) {
      return false;
    }
  }
  return true;
}

template <size_t N>
Table Expand(const Run (&runs)[N]) {
  Table table;
  for (size_t i = 0; i < N; ++i) {
    const uint32_t end = i + 1 < N ? runs[i + 1].first : 0x10000u;
    for (uint32_t u = runs[i].first; u < end; ++u) {
      table[u] = static_cast<unsigned char>(runs[i].byte +
                                            runs[i].step * (u - runs[i].first));
    }
  }
  return table;
}

#include "codepage/codepage_tables_data.inc"

// A regeneration that went wrong fails the build here.
static_assert(WellFormed(kRuns874), "bad runs for code page 874");
static_assert(WellFormed(kRuns1250), "bad runs for code page 1250");
static_assert(WellFormed(kRuns1251), "bad runs for code page 1251");
static_assert(WellFormed(kRuns1252), "bad runs for code page 1252");
static_assert(WellFormed(kRuns1253), "bad runs for code page 1253");
static_assert(WellFormed(kRuns1254), "bad runs for code page 1254");
static_assert(WellFormed(kRuns1255), "bad runs for code page 1255");
static_assert(WellFormed(kRuns1256), "bad runs for code page 1256");
static_assert(WellFormed(kRuns1257), "bad runs for code page 1257");
static_assert(WellFormed(kRuns1258), "bad runs for code page 1258");

}  // namespace

const unsigned char* CodePageTable(int codepage) {
  // One static table per code page: built on first use, thread-safely.
  switch (codepage) {
    case 874: {
      static const Table table = Expand(kRuns874);
      return table.data();
    }
    case 1250: {
      static const Table table = Expand(kRuns1250);
      return table.data();
    }
    case 1251: {
      static const Table table = Expand(kRuns1251);
      return table.data();
    }
    case 1252: {
      static const Table table = Expand(kRuns1252);
      return table.data();
    }
    case 1253: {
      static const Table table = Expand(kRuns1253);
      return table.data();
    }
    case 1254: {
      static const Table table = Expand(kRuns1254);
      return table.data();
    }
    case 1255: {
      static const Table table = Expand(kRuns1255);
      return table.data();
    }
    case 1256: {
      static const Table table = Expand(kRuns1256);
      return table.data();
    }
    case 1257: {
      static const Table table = Expand(kRuns1257);
      return table.data();
    }
    case 1258: {
      static const Table table = Expand(kRuns1258);
      return table.data();
    }
    default:
      return nullptr;
  }
}

}  // namespace tovalmere
