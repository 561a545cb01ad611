// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/working_file.h"

#include <chrono>
#include <thread>

namespace tovalmere {

Status WorkingFile::Create() {
  // Another program writing its own working file of this name finishes in
  // a moment (it replaces the history and is gone): wait for it, rather
  // than empty its file under it.
  Status s;
  for (int waited_ms = 0;; waited_ms += kBusyWaitMs) {
    {
      // Not while another program puts its working file of this name in
      // place: the name may hold its history's old content for a moment.
      const std::unique_ptr<FolderLock> lock =
          fs_->LockFolder(FolderOfPath(fs_, path_));
      s = BufferedWriter::Create(fs_, path_, &file_);
    }
    if (!s.IsBusy() || waited_ms >= kMaxBusyWaitMs) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyWaitMs));
  }
  created_ = s.ok();
  return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kCreate);
}

Status WorkingFile::Commit(const ReplaceOptions& options,
                           std::vector<Backup>* made) {
  return Put(nullptr, options, made);
}

Status WorkingFile::CommitSynced(const Status& synced,
                                 const ReplaceOptions& options,
                                 std::vector<Backup>* made) {
  return Put(&synced, options, made);
}

Status WorkingFile::Put(const Status* synced, const ReplaceOptions& options,
                        std::vector<Backup>* made) {
  if (!created_) {
    return Status::IOError(path_, "working file was not created")
        .OnSide(Status::Side::kTarget)
        .AtStep(Status::Step::kCreate);
  }
  Status s = synced == nullptr ? file_.Flush() : file_.StartFlush();
  if (s.ok() && synced != nullptr) s = *synced;
  s = s.AtStep(Status::Step::kWrite);
  if (s.ok() && fs_->ReplacesOpenFiles()) {
    // Kept open, and so this program's, until it is in its place; its
    // bytes are on the disk, so a failed close afterwards loses nothing.
    ReplaceOptions checked = options;
    s = file_.Identity(&checked.working).AtStep(Status::Step::kWrite);
    checked.check_working = true;
    checked.open_working = file_.raw();
    if (s.ok()) s = ReplaceFile(fs_, path_, target_, checked, made);
    if (s.ok()) {
      file_.Close();
      created_ = false;
      return s;
    }
  } else if (s.ok()) {
    s = file_.Close().AtStep(Status::Step::kWrite);
    if (s.ok()) s = ReplaceFile(fs_, path_, target_, options, made);
  }
  if (s.ok()) {
    created_ = false;
  } else {
    Discard();
  }
  return s.OnSide(Status::Side::kTarget);
}

Status WorkingFile::Finish() {
  return file_.StartFlush()
      .AtStep(Status::Step::kWrite)
      .OnSide(Status::Side::kTarget);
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
