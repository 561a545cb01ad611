// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Making a folder of newly written files durable in one pass, rather than a
// flush as each is closed: an export writes hundreds of files, and a flush
// each made it several times slower than writing them. Writing each file out
// is started as soon as it is closed, so the disk works while the next ones
// are made, and the pass at the end mostly waits for writes under way. One
// file per platform (sync_files_posix.cc, sync_files_win32.cc).

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_SYNC_FILES_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_SYNC_FILES_H_

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// Asks the system to start writing a closed file (native path) to the disk.
// Only a hint: on Linux it is sync_file_range, elsewhere nothing, and what
// goes wrong is found by SyncFiles. Safe to call from several threads.
void StartWriteback(const std::string& file);

// Makes the files (native paths, in the folder or folders below it) and
// the folders that hold them durable on the disk. On Linux each is flushed
// with fsync, several at a time (the file system's journal takes their
// commits together); only these files are waited for, not the rest of the
// file system's dirty data. Elsewhere each file is opened again and flushed.
Status SyncFiles(FileSystem* fs, const std::string& folder,
                 const std::vector<std::string>& files);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_SYNC_FILES_H_
