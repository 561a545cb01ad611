// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Small helpers on files that the operations share. None keeps state.

#ifndef TOVALMERE_HISTORY_FILE_UTIL_H_
#define TOVALMERE_HISTORY_FILE_UTIL_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace tovalmere {

// Opens an existing file with the access and sharing asked for; *file is
// empty unless it succeeds.
Status OpenExistingFile(FileSystem* fs, const std::string& name, Access access,
                        Share share, std::unique_ptr<RawFile>* file);

// The file's last-write time, local, as an MS-DOS date word (high) and time
// word (low); -1 when it cannot be had. The file is opened for writing, so
// a read-only file has no time.
int32_t GetFileDosTime(FileSystem* fs, const std::string& name);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_FILE_UTIL_H_
