// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What the POSIX and the Windows code-page converters share.

#ifndef TOVALMERE_CODEPAGE_CODEPAGE_LOCALE_H_
#define TOVALMERE_CODEPAGE_CODEPAGE_LOCALE_H_

namespace tovalmere {

// True for the code pages AnsiCodePageForLocale can give: the single-byte
// ANSI code pages 874 and 1250 to 1258. They are the ones converted into.
bool IsSingleByteAnsiCodePage(int codepage);

}  // namespace tovalmere

#endif  // TOVALMERE_CODEPAGE_CODEPAGE_LOCALE_H_
