// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A record's stored text as a person reads it.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_HISTORY_TEXT_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_HISTORY_TEXT_H_

#include <cstdint>
#include <string>

namespace tovalmere {

// Unscrambles stored with the record's SenderUin as the key, starting from
// state, and converts the bytes from codepage into UTF-8. False for a code
// page that cannot be read.
bool ReadableText(const std::string& stored, int32_t key, uint8_t state,
                  int codepage, std::string* utf8);

// Converts UTF-8 text into codepage as the library stores it. *lossy counts
// the characters the code page has no exact byte for (stored as a best fit
// or '?'). False for text that is not UTF-8 or a code page not supported.
bool TextToCodePage(const std::string& utf8, int codepage, std::string* bytes,
                    size_t* lossy);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_HISTORY_TEXT_H_
