// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Reading history texts back: code-page bytes into UTF-16, the reverse of
// ConvertToCodePage (codepage.h). On Windows this is MultiByteToWideChar; on
// POSIX it is tables taken from that very function, so both builds show the
// same characters.

#ifndef TOVALMERE_CODEPAGE_CODEPAGE_DECODE_H_
#define TOVALMERE_CODEPAGE_CODEPAGE_DECODE_H_

#include <cstddef>
#include <string>

namespace tovalmere {

// Converts n bytes of codepage text (kAnsiCodePage: the system's) into
// UTF-16 exactly as MultiByteToWideChar with no flags. In the single-byte
// code pages every byte gives one unit, and a byte then comes back as itself
// through ConvertToCodePage. Returns false, leaving *out empty, for a code
// page ConvertToCodePage does not support.
bool ConvertFromCodePage(int codepage, const char* bytes, size_t n,
                         std::u16string* out);

}  // namespace tovalmere

#endif  // TOVALMERE_CODEPAGE_CODEPAGE_DECODE_H_
