// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A file system that passes every call on, but fails every Read of the
// files named in `refused` (their opening, size and identity still work)
// and notes which other files were read, for a test that shows what an
// operation did not read. Thread safe where the base is.

#ifndef TOVALMERE_TESTING_REFUSED_READS_H_
#define TOVALMERE_TESTING_REFUSED_READS_H_

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/file_system_wrapper.h"

namespace tovalmere {
namespace test {

class RefusedReads final : public FileSystemWrapper {
 public:
  RefusedReads(FileSystem* base, std::set<std::string> refused)
      : FileSystemWrapper(base), refused_(std::move(refused)) {}

  Status OpenExisting(const std::string& path, Access access, Share share,
                      std::unique_ptr<RawFile>* file) override {
    Status s = FileSystemWrapper::OpenExisting(path, access, share, file);
    if (s.ok()) file->reset(new File(this, path, std::move(*file)));
    return s;
  }

  // The files read from so far, of those not refused.
  std::set<std::string> read() {
    std::lock_guard<std::mutex> l(mu_);
    return read_;
  }

 private:
  class File final : public RawFile {
   public:
    File(RefusedReads* fs, std::string path, std::unique_ptr<RawFile> base)
        : fs_(fs), path_(std::move(path)), base_(std::move(base)) {}
    Status Read(char* dst, size_t n, size_t* got) override {
      *got = 0;
      if (fs_->refused_.count(path_))
        return Status::IOError(path_, "not to be read");
      {
        std::lock_guard<std::mutex> l(fs_->mu_);
        fs_->read_.insert(path_);
      }
      return base_->Read(dst, n, got);
    }
    Status Write(const char* src, size_t n) override {
      return base_->Write(src, n);
    }
    Status Seek(uint64_t offset) override { return base_->Seek(offset); }
    Status Size(uint64_t* size) override { return base_->Size(size); }
    Status Truncate(uint64_t size) override { return base_->Truncate(size); }
    Status Sync() override { return base_->Sync(); }
    Status SyncData() override { return base_->SyncData(); }
    Status Lock(FileLock kind) override { return base_->Lock(kind); }
    Status StartSync() override { return base_->StartSync(); }
    Status DosTime(int32_t* stamp) override { return base_->DosTime(stamp); }
    Status Identity(FileIdentity* id) override { return base_->Identity(id); }
    Status SetModeLike(const std::string& like, uint32_t deny) override {
      return base_->SetModeLike(like, deny);
    }
    Status Close() override { return base_->Close(); }

   private:
    RefusedReads* fs_;
    const std::string path_;
    std::unique_ptr<RawFile> base_;
  };

  const std::set<std::string> refused_;
  std::mutex mu_;
  std::set<std::string> read_;
};

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_REFUSED_READS_H_
