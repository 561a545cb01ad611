// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Windows only: a system error code as a Status, "context: the system's
// text (error N)", with not-found, exists and disk-full told apart. One
// mapping for the whole Windows file layer.

#ifndef TOVALMERE_PLATFORM_WINDOWS_ERROR_H_
#define TOVALMERE_PLATFORM_WINDOWS_ERROR_H_

#include <windows.h>

#include <string>

#include "util/status.h"

namespace tovalmere {

Status WindowsError(const std::string& context, DWORD err);

}  // namespace tovalmere

#endif  // TOVALMERE_PLATFORM_WINDOWS_ERROR_H_
