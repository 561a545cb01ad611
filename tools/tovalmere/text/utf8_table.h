// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Single-byte code-page text into UTF-8 through a table of 256 entries, one
// per byte, made once from the code page's own conversion: reading every
// text of an account goes through here.

#ifndef TOVALMERE_TOOLS_TOVALMERE_TEXT_UTF8_TABLE_H_
#define TOVALMERE_TOOLS_TOVALMERE_TEXT_UTF8_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovalmere {

class Utf8Table {
 public:
  // False for a code page ConvertFromCodePage does not read.
  bool Load(int codepage);

  // Appends the UTF-8 of n code-page bytes to *out.
  void Append(const char* bytes, size_t n, std::string* out) const;

  // The UTF-16 unit each byte stands for.
  char16_t Unit(unsigned char byte) const { return units_[byte]; }

 private:
  char16_t units_[256] = {};
  char utf8_[256][4] = {};
  uint8_t len_[256] = {};
  bool ascii_kept_ = false;  // bytes below 0x80 stand for themselves
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_TEXT_UTF8_TABLE_H_
