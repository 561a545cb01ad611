// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// UTF-8, the tool's text on the command line and on its output, to and from
// the UTF-16 the code-page converters take and give.

#ifndef TOVALMERE_TOOLS_TOVALMERE_TEXT_UTF8_H_
#define TOVALMERE_TOOLS_TOVALMERE_TEXT_UTF8_H_

#include <string>

namespace tovalmere {

// A surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& units);

// Appends the code point c to out in UTF-8.
void AppendUtf8(char32_t c, std::string* out);

// False for anything that is not well-formed UTF-8 (overlong forms,
// surrogates and values above U+10FFFF included).
bool Utf8ToUtf16(const std::string& text, std::u16string* units);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_TEXT_UTF8_H_
