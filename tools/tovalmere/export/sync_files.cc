// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/sync_files.h"

#include <algorithm>

#include "util/work_ahead.h"

namespace tovalmere {

Status SyncFiles(FileSystem* fs, const std::vector<std::string>& files,
                 const std::vector<std::string>& folders) {
  std::vector<Status> synced(files.size());
  WorkAhead::Limits limits;
  if (fs->ThreadSafe()) {
    limits.threads = std::min<size_t>(7, files.size() / 64);
    limits.max_items = files.size();
    limits.max_bytes = files.size() + 1;
  }
  // Each item writes only its own Status; the flag says whether it worked.
  WorkAhead ahead(files.size(), std::vector<char>(files.size(), 0),
                  [&](size_t i, std::string*) {
                    synced[i] = fs->SyncFile(files[i]);
                    return synced[i].ok();
                  },
                  limits);
  for (size_t i = 0; i < files.size(); ++i) {
    bool ok = false;
    std::string unused;
    if (!ahead.Take(i, &ok, &unused)) synced[i] = fs->SyncFile(files[i]);
    if (!synced[i].ok()) return synced[i];
  }
  for (const std::string& folder : folders) {
    Status s = fs->SyncFolder(folder);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

}  // namespace tovalmere
