// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/file_util.h"

namespace tovalmere {

Status OpenExistingFile(FileSystem* fs, const std::string& name, Access access,
                        Share share, std::unique_ptr<RawFile>* file) {
  file->reset();
  return fs->OpenExisting(name, access, share, file);
}

int32_t GetFileDosTime(FileSystem* fs, const std::string& name) {
  std::unique_ptr<RawFile> file;
  if (!OpenExistingFile(fs, name, Access::kWrite, Share::kReadWrite, &file)
           .ok()) {
    return -1;
  }
  int32_t stamp = -1;
  if (!file->DosTime(&stamp).ok()) stamp = -1;
  file->Close();
  return stamp;
}

}  // namespace tovalmere
