// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <memory>

#include "export/sync_files.h"

namespace tovalmere {

void StartWriteback(const std::string& file) { (void)file; }

// Windows flushes a volume only for administrators: each file in turn.
Status SyncFiles(FileSystem* fs, const std::string& folder,
                 const std::vector<std::string>& files) {
  (void)folder;
  for (const std::string& path : files) {
    std::unique_ptr<RawFile> file;
    Status s = fs->OpenExisting(path, Access::kReadWrite, Share::kRead, &file);
    if (s.ok()) s = file->Sync();
    if (s.ok()) s = file->Close();
    if (!s.ok()) return s;
  }
  return Status::OK();
}

}  // namespace tovalmere
