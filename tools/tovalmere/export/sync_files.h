// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Making a folder of newly written files durable in one pass, rather than a
// flush as each is closed: an export writes hundreds of files, and a flush
// each made it several times slower than writing them. Writing each file out
// is begun as soon as it is closed (FileSystem::StartSyncFile), so the disk
// works while the next ones are made, and the pass at the end mostly waits
// for writes under way.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_SYNC_FILES_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_SYNC_FILES_H_

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// Makes the closed files (paths of fs) durable, then the folders (with
// their separator) that name them. A flush mostly waits for the disk, so
// where fs bears calls from several threads a few flush at once (the file
// system's journal then takes their commits together). The first file in
// the caller's order that fails is the one reported.
Status SyncFiles(FileSystem* fs, const std::vector<std::string>& files,
                 const std::vector<std::string>& folders);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_SYNC_FILES_H_
