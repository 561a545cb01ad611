// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A FileSystem that forwards to another one and fails a chosen step: the Nth
// step of all, or the Nth step of one kind (open, read, write, ...). Steps
// are counted from 1. A test runs an operation once with nothing failing to
// learn how many steps it takes (steps()), then once for every step failing
// in turn.

#ifndef TOVALMERE_TESTING_FAULT_FILE_SYSTEM_H_
#define TOVALMERE_TESTING_FAULT_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tovalmere {
namespace test {

enum class Step {
  kAny = 0,
  kOpen,  // OpenExisting
  kCreate,
  kRead,
  kWrite,
  kSync,
  kClose,
  kCopy,
  kReplace,  // Replace, Exchange, MoveNew
  kRemove,
  kList,
  kExists,  // never fails; counted only
  kDosTime,
  kIdentity,  // of a path or of an open file
  kKeep,      // KeepAs
  kMode,      // RawFile::SetModeLike
  kTruncate,
  kCount_
};

const char* StepName(Step step);

class FaultFileSystem final : public FileSystem {
 public:
  explicit FaultFileSystem(FileSystem* base) : base_(base) {}

  // Fails the nth step of the given kind (kAny: of all kinds) from now on;
  // n = 0 fails nothing. Counters restart.
  void FailAt(Step kind, int n);
  // Fails every step of the kind from the nth on, not just the nth.
  void FailFrom(Step kind, int n);
  void Reset() { FailAt(Step::kAny, 0); }

  // Steps taken since the last FailAt / Reset, of one kind or of all.
  int steps(Step kind = Step::kAny) const {
    return counts_[static_cast<int>(kind)];
  }
  // True once the chosen step was reached and failed.
  bool fired() const { return fired_; }
  // The step that failed first ("remove /x/y.tmp"); empty before.
  const std::string& failed_step() const { return failed_step_; }
  // What was done, one line per step ("write /x/y.tmp"), for messages.
  const std::vector<std::string>& log() const { return log_; }

  // Counts a step and tells whether it must fail.
  bool Hit(Step kind, const std::string& what);

  char Separator() const override { return base_->Separator(); }
  Status OpenExisting(const std::string& path, Access access, Share share,
                      std::unique_ptr<RawFile>* file) override;
  Status Create(const std::string& path,
                std::unique_ptr<RawFile>* file) override;
  bool Exists(const std::string& path) override;
  // Not a step: it only reads a name.
  Status Resolve(const std::string& path, std::string* resolved) override {
    return base_->Resolve(path, resolved);
  }
  bool ReplacesOpenFiles() const override { return base_->ReplacesOpenFiles(); }
  bool SwapsFiles() const override { return base_->SwapsFiles(); }
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder) override {
    return base_->LockFolder(folder);
  }
  Status List(const std::string& folder,
              std::vector<std::string>* names) override;
  Status Copy(const std::string& from, const std::string& to) override;
  Status Replace(const std::string& from, const std::string& to) override;
  Status Remove(const std::string& path) override;
  // Counted as a removal.
  Status ClearStale(const std::string& path) override;
  Status Identity(const std::string& path, FileIdentity* id) override;
  Status Exchange(const std::string& a, const std::string& b) override;
  Status MoveNew(const std::string& from, const std::string& to) override;
  Status ReplaceUnsynced(const std::string& from,
                         const std::string& to) override;
  Status ExchangeUnsynced(const std::string& a, const std::string& b) override;
  Status MoveNewUnsynced(const std::string& from,
                         const std::string& to) override;
  // Its failure is not reported (a folder sync after a rename never is), so
  // it is not a step.
  Status SyncFolder(const std::string& folder) override {
    return base_->SyncFolder(folder);
  }
  Status KeepAs(const std::string& path, const std::string& backup) override;
  // Folders: made as a create, renamed and swapped as a replace, removed
  // as a removal; SyncFile is a sync step.
  Status MakeFolder(const std::string& path) override;
  bool IsFolder(const std::string& path) override {
    return base_->IsFolder(path);
  }
  Status RenameFolder(const std::string& from, const std::string& to) override;
  Status ExchangeFolders(const std::string& a, const std::string& b) override;
  Status RemoveTree(const std::string& path) override;
  Status SyncFile(const std::string& path) override;
  void StartSyncFile(const std::string& path) override {
    base_->StartSyncFile(path);
  }
  Status LockName(const std::string& path,
                  std::unique_ptr<FolderLock>* lock) override {
    return base_->LockName(path, lock);
  }

 private:
  FileSystem* base_;
  Step kind_ = Step::kAny;
  int target_ = 0;
  bool sticky_ = false;
  bool fired_ = false;
  std::string failed_step_;
  int counts_[static_cast<int>(Step::kCount_)] = {};
  std::vector<std::string> log_;
};

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_FAULT_FILE_SYSTEM_H_
