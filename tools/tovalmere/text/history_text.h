// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A person's text as a record stores it.

#ifndef TOVALMERE_TOOLS_TOVALMERE_TEXT_HISTORY_TEXT_H_
#define TOVALMERE_TOOLS_TOVALMERE_TEXT_HISTORY_TEXT_H_

#include <cstdint>
#include <string>

namespace tovalmere {

// Converts UTF-8 text into codepage as the library stores it. *lossy counts
// the characters the code page has no exact byte for (stored as a best fit
// or '?'). False for text that is not UTF-8 or a code page not supported.
bool TextToCodePage(const std::string& utf8, int codepage, std::string* bytes,
                    size_t* lossy);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_TEXT_HISTORY_TEXT_H_
