// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/working_file.h"

namespace tovalmere {

Status WorkingFile::Create() {
  Status s = BufferedFile::Create(fs_, path_, &file_);
  created_ = s.ok();
  return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kCreate);
}

Status WorkingFile::Commit() {
  if (!created_) {
    return Status::IOError(path_, "working file was not created")
        .OnSide(Status::Side::kTarget)
        .AtStep(Status::Step::kCreate);
  }
  Status s = file_.Flush();
  KeepFirstError(&s, file_.Close());
  s = s.AtStep(Status::Step::kWrite);
  if (s.ok()) s = fs_->Replace(path_, target_).AtStep(Status::Step::kReplace);
  if (s.ok()) {
    created_ = false;
  } else {
    Discard();
  }
  return s.OnSide(Status::Side::kTarget);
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
