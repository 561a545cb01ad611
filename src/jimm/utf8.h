// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Decoding the UTF-8 that Jimm stores its message texts in.

#ifndef TOVALMERE_JIMM_UTF8_H_
#define TOVALMERE_JIMM_UTF8_H_

#include <cstddef>
#include <string>

namespace tovalmere {

// Decodes sequences of one, two or three bytes (the forms Java writes) into
// UTF-16 code units. The lead byte alone decides the length; the value bits
// are taken as they stand, so an overlong form keeps its value (C0 80 is
// U+0000) and encoded surrogate halves pass through as units. A text with a
// stray continuation byte, a lead byte of four bytes or more, a bad
// continuation byte or a sequence cut off at its end decodes to an empty
// text as a whole.
std::u16string DecodeUtf8(const std::string& bytes);

// The same into units, which has room for n units (no text decodes to more
// units than it has bytes); returns the number of units, 0 for a malformed
// text. For callers that decode many texts into one buffer.
size_t DecodeUtf8(const char* bytes, size_t n, char16_t* units);

}  // namespace tovalmere

#endif  // TOVALMERE_JIMM_UTF8_H_
