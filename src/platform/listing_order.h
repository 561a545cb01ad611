// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#ifndef TOVALMERE_PLATFORM_LISTING_ORDER_H_
#define TOVALMERE_PLATFORM_LISTING_ORDER_H_

#include <string>

namespace tovalmere {

// The order in which NTFS lists a folder, and FileSystem::List on POSIX:
// "." and ".." first, then names compared with ASCII letters as upper case,
// ties broken by the bytes.
bool ListedBefore(const std::string& a, const std::string& b);

}  // namespace tovalmere

#endif  // TOVALMERE_PLATFORM_LISTING_ORDER_H_
