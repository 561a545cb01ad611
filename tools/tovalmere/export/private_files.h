// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// An export is as private as the most private history in it: every file it
// makes gives group and others no access that one of the exported histories
// denies them. One file per platform (private_files_posix.cc,
// private_files_win32.cc: nothing to do there, files take their folder's
// access rules).

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_PRIVATE_FILES_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_PRIVATE_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tovalmere {

// From now on, files this process makes (SQLite's, the export's folders and
// working files) give group and others no access that one of the histories
// (native paths) denies them. Returns the bits denied, for a file that
// takes its bits from an older one (ReplaceOptions::deny_mode).
uint32_t KeepAsPrivateAs(const std::vector<std::string>& histories);

// The bits KeepAsPrivateAs denied last; 0 before.
uint32_t DeniedBits();

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_PRIVATE_FILES_H_
