// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Making a folder of newly written files durable in one go, rather than one
// flush per file: an export writes hundreds of files, and a flush each made
// it several times slower than writing them. One file per platform
// (sync_files_posix.cc, sync_files_win32.cc).

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_SYNC_FILES_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_SYNC_FILES_H_

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// Makes the files (native paths, all in the folder) durable on the disk.
// On Linux one syncfs of the folder's file system; elsewhere each file is
// opened again and flushed.
Status SyncFiles(FileSystem* fs, const std::string& folder,
                 const std::vector<std::string>& files);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_SYNC_FILES_H_
