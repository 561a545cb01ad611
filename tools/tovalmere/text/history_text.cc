// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "text/history_text.h"

#include "codepage/codepage.h"
#include "codepage/codepage_decode.h"
#include "codepage/codepage_held.h"
#include "history/scramble.h"
#include "text/utf8.h"

namespace tovalmere {

bool TextToCodePage(const std::string& utf8, int codepage, std::string* bytes,
                    size_t* lossy) {
  std::u16string units;
  if (!Utf8ToUtf16(utf8, &units)) return false;
  if (!ConvertToCodePage(codepage, units.data(), units.size(), bytes))
    return false;
  *lossy = CharactersNotHeld(codepage, units.data(), units.size(), *bytes);
  return true;
}

}  // namespace tovalmere
