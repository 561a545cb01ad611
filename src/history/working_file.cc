// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/working_file.h"

namespace tovalmere {

Status WorkingFile::Create() {
  Status s = BufferedWriter::Create(fs_, path_, &file_);
  created_ = s.ok();
  return s;
}

Status WorkingFile::Commit() {
  if (!created_) return Status::IOError(path_, "working file was not created");
  Status s = file_.Flush();
  KeepFirstError(&s, file_.Close());
  if (s.ok()) s = fs_->Replace(path_, target_);
  if (s.ok()) {
    created_ = false;
  } else {
    Discard();
  }
  return s;
}

void WorkingFile::Keep() {
  file_.Close();
  created_ = false;
}

void WorkingFile::Discard() {
  if (!created_) return;
  file_.Close();
  fs_->Remove(path_);
  created_ = false;
}

}  // namespace tovalmere
