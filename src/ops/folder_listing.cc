// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/folder_listing.h"

namespace tovalmere {

Status FolderListing::Load(FileSystem* fs, const std::string& folder) {
  if (loaded_) return Status::OK();
  Status s = fs->List(folder, &listed_);
  if (!s.ok()) {
    Forget();
    return s;
  }
  known_.insert(listed_.begin(), listed_.end());
  loaded_ = true;
  return s;
}

void FolderListing::Forget() {
  loaded_ = false;
  listed_.clear();
  known_.clear();
  added_.clear();
}

void FolderListing::Add(const std::string& name) {
  if (!loaded_ || !known_.insert(name).second) return;
  added_.insert(name);
}

}  // namespace tovalmere
