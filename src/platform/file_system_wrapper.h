// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A FileSystem that hands every call to another one, so that a file system
// which changes a few calls (to count, fail or disturb them) overrides just
// those.

#ifndef TOVALMERE_PLATFORM_FILE_SYSTEM_WRAPPER_H_
#define TOVALMERE_PLATFORM_FILE_SYSTEM_WRAPPER_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tovalmere {

// Forwards file system calls unchanged to the object held in base_: arguments, out-parameters and
// results pass straight through, and the pointer is the sole state kept here. A subclass overrides
// the calls it wants to alter and reaches the real operation through the inherited version or
// base(). Control goes one way: once a call is inside base_, whatever that object calls on itself
// runs its own methods, not the subclass's overrides. Wrappers can be stacked, since a wrapper is
// itself a FileSystem.
class FileSystemWrapper : public FileSystem {
 public:
  // base must outlive the wrapper.
  explicit FileSystemWrapper(FileSystem* base) : base_(base) {}

  FileSystem* base() const { return base_; }

  char Separator() const override { return base_->Separator(); }
  // The RawFile comes from base_, so later reads, writes and syncs on it bypass this wrapper. A
  // subclass that wants to disturb those must put its own RawFile around the one returned.
  Status OpenExisting(const std::string& path, Access access, Share share,
                      std::unique_ptr<RawFile>* file) override {
    return base_->OpenExisting(path, access, share, file);
  }
  Status Create(const std::string& path,
                std::unique_ptr<RawFile>* file) override {
    return base_->Create(path, file);
  }
  bool Exists(const std::string& path) override { return base_->Exists(path); }
  Status TakeTurn(const std::string& path, int wait_ms,
                  std::unique_ptr<TurnLock>* turn) override {
    return base_->TakeTurn(path, wait_ms, turn);
  }
  Status Resolve(const std::string& path, std::string* resolved) override {
    return base_->Resolve(path, resolved);
  }
  bool ReplacesOpenFiles() const override { return base_->ReplacesOpenFiles(); }
  size_t FilesToHoldOpen() const override { return base_->FilesToHoldOpen(); }
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder) override {
    return base_->LockFolder(folder);
  }
  Status List(const std::string& folder,
              std::vector<std::string>* names) override {
    return base_->List(folder, names);
  }
  // An override of SyncFile does not see the flush that belongs to a copy: the Windows file system
  // does that inside its own Copy.
  Status Copy(const std::string& from, const std::string& to) override {
    return base_->Copy(from, to);
  }
  Status Replace(const std::string& from, const std::string& to) override {
    return base_->Replace(from, to);
  }
  Status Remove(const std::string& path) override {
    return base_->Remove(path);
  }
  Status ClearStale(const std::string& path) override {
    return base_->ClearStale(path);
  }
  Status Identity(const std::string& path, FileIdentity* id) override {
    return base_->Identity(path, id);
  }
  Status Exchange(const std::string& a, const std::string& b) override {
    return base_->Exchange(a, b);
  }
  // Goes together with Exchange: the Windows file system answers false here and NotSupported
  // there, so a subclass that changes one should keep the other in step.
  bool SwapsFiles() const override { return base_->SwapsFiles(); }
  Status MoveNew(const std::string& from, const std::string& to) override {
    return base_->MoveNew(from, to);
  }
  // Forwarded separately from Replace, so a subclass that counts or fails replacements must
  // override both to catch both.
  Status ReplaceUnsynced(const std::string& from,
                         const std::string& to) override {
    return base_->ReplaceUnsynced(from, to);
  }
  Status ExchangeUnsynced(const std::string& a, const std::string& b) override {
    return base_->ExchangeUnsynced(a, b);
  }
  Status MoveNewUnsynced(const std::string& from,
                         const std::string& to) override {
    return base_->MoveNewUnsynced(from, to);
  }
  Status SyncFolder(const std::string& folder) override {
    return base_->SyncFolder(folder);
  }
  Status KeepAs(const std::string& path, const std::string& backup) override {
    return base_->KeepAs(path, backup);
  }
  Status KeepAsUnsynced(const std::string& path,
                        const std::string& backup) override {
    return base_->KeepAsUnsynced(path, backup);
  }

  // Answers for base_ alone. A subclass that adds unguarded state, such as a plain counter, has to
  // override this too.
  bool ThreadSafe() const override { return base_->ThreadSafe(); }
  // base_ gets the caller's own pointers, including any RawFile objects a subclass has substituted
  // when opening.
  void SyncFiles(const std::vector<RawFile*>& files,
                 std::vector<Status>* status) override {
    base_->SyncFiles(files, status);
  }
  Status MakeFolder(const std::string& path) override {
    return base_->MakeFolder(path);
  }
  bool IsFolder(const std::string& path) override {
    return base_->IsFolder(path);
  }
  Status RenameFolder(const std::string& from, const std::string& to) override {
    return base_->RenameFolder(from, to);
  }
  Status ExchangeFolders(const std::string& a, const std::string& b) override {
    return base_->ExchangeFolders(a, b);
  }
  Status RemoveTree(const std::string& path) override {
    return base_->RemoveTree(path);
  }
  Status SyncFile(const std::string& path) override {
    return base_->SyncFile(path);
  }
  void StartSyncFile(const std::string& path) override {
    base_->StartSyncFile(path);
  }
  Status LockName(const std::string& path,
                  std::unique_ptr<FolderLock>* lock) override {
    return base_->LockName(path, lock);
  }

 private:
  // The const fixes the pointer, not the file system behind it, so const and non-const methods
  // alike can call through it. It is not checked for null.
  FileSystem* const base_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_PLATFORM_FILE_SYSTEM_WRAPPER_H_
