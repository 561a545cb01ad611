// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/fault_file_system.h"

namespace tovalmere {
namespace test {

namespace {

// Puts a counting gate in front of a real file system, so that a chosen call reports an I/O error.
// A counted call first passes through Hit, which logs it, counts it and decides; on a failure the
// caller gets Injected with the path, otherwise the call goes on to base_. Opened files come back
// wrapped in FaultFile, which reports to the same Hit, so path calls and calls on open files share
// one numbering. FailAt or FailFrom arms the gate and restarts the counts. Apart from Write and
// Close, an injected failure leaves the base untouched.
Status Injected(const std::string& what) {
  return Status::IOError(what, "injected failure");
}

// Keeps a plain pointer to the FaultFileSystem, which must therefore outlive the files it hands
// out. The path is the one given at opening, so log lines still show that name after a rename.
class FaultFile final : public RawFile {
 public:
  FaultFile(FaultFileSystem* fs, std::unique_ptr<RawFile> base,
            std::string path)
      : fs_(fs), base_(std::move(base)), path_(std::move(path)) {}

  Status Read(char* dst, size_t n, size_t* got) override {
    *got = 0;
    // The count of bytes read is already zero here, so a failed read never leaves a stale count
    // behind.
    if (fs_->Hit(Step::kRead, path_)) return Injected(path_);
    return base_->Read(dst, n, got);
  }
  Status Write(const char* src, size_t n) override {
    if (fs_->Hit(Step::kWrite, path_)) {
      // A failed write may have put part of its bytes on the disk.
      if (n > 1) base_->Write(src, n / 2);
      return Injected(path_);
    }
    return base_->Write(src, n);
  }
  Status Seek(uint64_t offset) override { return base_->Seek(offset); }
  Status Size(uint64_t* size) override { return base_->Size(size); }
  Status Truncate(uint64_t size) override {
    if (fs_->Hit(Step::kTruncate, path_)) return Injected(path_);
    return base_->Truncate(size);
  }
  Status Sync() override {
    if (fs_->Hit(Step::kSync, path_)) return Injected(path_);
    return base_->Sync();
  }
  Status StartSync() override { return base_->StartSync(); }
  Status DosTime(int32_t* stamp) override {
    if (fs_->Hit(Step::kDosTime, path_)) return Injected(path_);
    return base_->DosTime(stamp);
  }
  Status Identity(FileIdentity* id) override {
    if (fs_->Hit(Step::kIdentity, path_)) return Injected(path_);
    return base_->Identity(id);
  }
  Status SetModeLike(const std::string& like, uint32_t deny) override {
    if (fs_->Hit(Step::kMode, path_)) return Injected(path_);
    return base_->SetModeLike(like, deny);
  }
  Status Close() override {
    // The base file is closed before the gate is asked, so an injected failure still releases the
    // underlying file. The injected error then takes the place of the base's own result.
    Status s = base_->Close();
    if (fs_->Hit(Step::kClose, path_)) return Injected(path_);
    return s;
  }

 private:
  FaultFileSystem* fs_;
  std::unique_ptr<RawFile> base_;
  std::string path_;
};

}  // namespace

const char* StepName(Step step) {
  // Indexed by the value of Step, so the order must match the enum, and a new step needs its name
  // at the same position. kCount_ has no entry.
  static const char* const kNames[] = {
      "any",     "open",     "create",  "read",   "write",   "sync",
      "close",   "copy",     "replace", "remove", "list",    "exists",
      "dostime", "identity", "keep",    "mode",   "truncate"};
  return kNames[static_cast<int>(step)];
}

// Files already open are affected too, since they count through this object.
void FaultFileSystem::FailAt(Step kind, int n) {
  kind_ = kind;
  target_ = n;
  sticky_ = false;
  fired_ = false;
  failed_step_.clear();
  for (int& c : counts_) c = 0;
  log_.clear();
}

void FaultFileSystem::FailFrom(Step kind, int n) {
  FailAt(kind, n);
  // Must follow FailAt, which clears the flag.
  sticky_ = true;
}

// After FailAt(Step::kWrite, 2), an open and two writes give own = 2 and all = 3 at the second
// write, which fails; a third write passes, as 3 is not 2. After FailFrom the third fails as well,
// but failed_step_ keeps the second.
bool FaultFileSystem::Hit(Step kind, const std::string& what) {
  int own = ++counts_[static_cast<int>(kind)];
  // Slot 0 holds the total. Existence checks are left out of it, so adding one to an operation
  // does not shift the numbers of the other steps.
  int all = kind == Step::kExists ? counts_[0] : ++counts_[0];
  log_.push_back(std::string(StepName(kind)) + " " + what);
  // Comes after counting and logging, so a run with n = 0 still yields its step count and log.
  if (target_ <= 0 || kind == Step::kExists) return false;
  int count = kind_ == Step::kAny ? all : (kind_ == kind ? own : 0);
  if (count == 0) return false;
  bool fail = sticky_ ? count >= target_ : count == target_;
  if (fail && !fired_) failed_step_ = log_.back();
  if (fail) fired_ = true;
  return fail;
}

Status FaultFileSystem::OpenExisting(const std::string& path, Access access,
                                     Share share,
                                     std::unique_ptr<RawFile>* file) {
  file->reset();
  if (Hit(Step::kOpen, path)) return Injected(path);
  std::unique_ptr<RawFile> base;
  Status s = base_->OpenExisting(path, access, share, &base);
  // Wrapped only on success; an error from the base passes through with *file left empty, though
  // the step has been counted.
  if (s.ok()) file->reset(new FaultFile(this, std::move(base), path));
  return s;
}

Status FaultFileSystem::Create(const std::string& path,
                               std::unique_ptr<RawFile>* file) {
  file->reset();
  if (Hit(Step::kCreate, path)) return Injected(path);
  std::unique_ptr<RawFile> base;
  Status s = base_->Create(path, &base);
  if (s.ok()) file->reset(new FaultFile(this, std::move(base), path));
  return s;
}

bool FaultFileSystem::Exists(const std::string& path) {
  // The result can be ignored because Hit returns false for this kind.
  Hit(Step::kExists, path);
  return base_->Exists(path);
}

Status FaultFileSystem::List(const std::string& folder,
                             std::vector<std::string>* names) {
  names->clear();
  if (Hit(Step::kList, folder)) return Injected(folder);
  return base_->List(folder, names);
}

Status FaultFileSystem::Copy(const std::string& from, const std::string& to) {
  if (Hit(Step::kCopy, to)) return Injected(to);
  return base_->Copy(from, to);
}

Status FaultFileSystem::Replace(const std::string& from,
                                const std::string& to) {
  if (Hit(Step::kReplace, to)) return Injected(to);
  return base_->Replace(from, to);
}

Status FaultFileSystem::Remove(const std::string& path) {
  if (Hit(Step::kRemove, path)) return Injected(path);
  return base_->Remove(path);
}

Status FaultFileSystem::Identity(const std::string& path, FileIdentity* id) {
  if (Hit(Step::kIdentity, path)) return Injected(path);
  return base_->Identity(path, id);
}

Status FaultFileSystem::Exchange(const std::string& a, const std::string& b) {
  // Shares the kReplace count with the other renames and swaps, and is logged under the second
  // path alone.
  if (Hit(Step::kReplace, b)) return Injected(b);
  return base_->Exchange(a, b);
}

Status FaultFileSystem::MoveNew(const std::string& from,
                                const std::string& to) {
  if (Hit(Step::kReplace, to)) return Injected(to);
  return base_->MoveNew(from, to);
}

Status FaultFileSystem::ReplaceUnsynced(const std::string& from,
                                        const std::string& to) {
  if (Hit(Step::kReplace, to)) return Injected(to);
  return base_->ReplaceUnsynced(from, to);
}

Status FaultFileSystem::ExchangeUnsynced(const std::string& a,
                                         const std::string& b) {
  if (Hit(Step::kReplace, b)) return Injected(b);
  return base_->ExchangeUnsynced(a, b);
}

Status FaultFileSystem::MoveNewUnsynced(const std::string& from,
                                        const std::string& to) {
  if (Hit(Step::kReplace, to)) return Injected(to);
  return base_->MoveNewUnsynced(from, to);
}

Status FaultFileSystem::KeepAs(const std::string& path,
                               const std::string& backup) {
  if (Hit(Step::kKeep, backup)) return Injected(backup);
  return base_->KeepAs(path, backup);
}


Status FaultFileSystem::ClearStale(const std::string& path) {
  // Asks the base directly, so this check is neither counted nor logged. An absent path takes no
  // step and cannot be made to fail.
  if (!base_->Exists(path)) return Status::OK();
  if (Hit(Step::kRemove, path)) return Injected(path);
  return base_->ClearStale(path);
}

Status FaultFileSystem::MakeFolder(const std::string& path) {
  if (Hit(Step::kCreate, path)) return Injected(path);
  return base_->MakeFolder(path);
}

Status FaultFileSystem::RenameFolder(const std::string& from,
                                     const std::string& to) {
  if (Hit(Step::kReplace, to)) return Injected(to);
  return base_->RenameFolder(from, to);
}

Status FaultFileSystem::ExchangeFolders(const std::string& a,
                                        const std::string& b) {
  if (Hit(Step::kReplace, b)) return Injected(b);
  return base_->ExchangeFolders(a, b);
}

Status FaultFileSystem::RemoveTree(const std::string& path) {
  // One step for the whole tree: an injected failure comes before anything is removed, never
  // halfway through.
  if (Hit(Step::kRemove, path)) return Injected(path);
  return base_->RemoveTree(path);
}

Status FaultFileSystem::SyncFile(const std::string& path) {
  // Counted together with Sync on an open file.
  if (Hit(Step::kSync, path)) return Injected(path);
  return base_->SyncFile(path);
}

}  // namespace test
}  // namespace tovalmere
