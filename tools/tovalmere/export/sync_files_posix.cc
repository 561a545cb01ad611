// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "export/sync_files.h"

namespace tovalmere {

Status SyncFiles(FileSystem* fs, const std::string& folder,
                 const std::vector<std::string>& files) {
#ifdef __linux__
  (void)fs;
  (void)files;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::IOError(folder, std::strerror(errno));
  const int r = ::syncfs(fd);
  const int err = errno;
  ::close(fd);
  return r == 0 ? Status::OK() : Status::IOError(folder, std::strerror(err));
#else
  (void)folder;
  for (const std::string& path : files) {
    std::unique_ptr<RawFile> file;
    Status s = fs->OpenExisting(path, Access::kReadWrite, Share::kRead, &file);
    if (s.ok()) s = file->Sync();
    if (s.ok()) s = file->Close();
    if (!s.ok()) return s;
  }
  return Status::OK();
#endif
}

}  // namespace tovalmere
