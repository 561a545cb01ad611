// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "platform/buffered_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tovalmere {

BufferedFile::BufferedFile(std::unique_ptr<RawFile> raw) {
  Attach(std::move(raw), std::string());
}

BufferedFile::~BufferedFile() {
  if (raw_) Close();
}

void BufferedFile::Attach(std::unique_ptr<RawFile> raw, const std::string& path) {
  raw_ = std::move(raw);
  status_ = Status::OK();
  path_ = path;
  pos_ = size_ = raw_pos_ = rstart_ = wstart_ = 0;
  rlen_ = 0;
  wbuf_.clear();
  uint64_t size = 0;
  Status s = raw_->Size(&size);
  if (!s.ok()) Fail(s);
  size_ = static_cast<int64_t>(size);
}

Status BufferedFile::OpenExisting(FileSystem* fs, const std::string& path,
                                  BufferedFile* file) {
  if (file->raw_) file->Close();
  std::unique_ptr<RawFile> raw;
  Status s = fs->OpenExisting(path, Access::kReadWrite, Share::kReadWrite, &raw);
  if (!s.ok()) return s;
  file->Attach(std::move(raw), path);
  return file->status_;
}

Status BufferedFile::Create(FileSystem* fs, const std::string& path,
                            BufferedFile* file) {
  if (file->raw_) file->Close();
  std::unique_ptr<RawFile> raw;
  Status s = fs->Create(path, &raw);
  if (!s.ok()) return s;
  file->Attach(std::move(raw), path);
  return file->status_;
}

void BufferedFile::Fail(const Status& s) {
  if (status_.ok()) status_ = s;
}

void BufferedFile::DropReadBuffer() { rlen_ = 0; }

bool BufferedFile::FlushWrites() {
  if (wbuf_.empty()) return status_.ok();
  if (status_.ok() && raw_pos_ != wstart_) {
    Status s = raw_->Seek(static_cast<uint64_t>(wstart_));
    if (s.ok()) raw_pos_ = wstart_; else Fail(s);
  }
  if (status_.ok()) {
    Status s = raw_->Write(wbuf_.data(), wbuf_.size());
    if (s.ok()) raw_pos_ += static_cast<int64_t>(wbuf_.size()); else Fail(s);
  }
  wbuf_.clear();
  return status_.ok();
}

bool BufferedFile::FillAtPosition() {
  if (rbuf_.size() < kBufferSize) rbuf_.resize(kBufferSize);
  if (raw_pos_ != pos_) {
    Status s = raw_->Seek(static_cast<uint64_t>(pos_));
    if (!s.ok()) {
      Fail(s);
      rlen_ = 0;
      return false;
    }
    raw_pos_ = pos_;
  }
  size_t got = 0;
  Status s = raw_->Read(rbuf_.data(), kBufferSize, &got);
  if (!s.ok()) {
    Fail(s);
    rlen_ = 0;
    return false;
  }
  raw_pos_ += static_cast<int64_t>(got);
  rstart_ = pos_;
  rlen_ = got;
  if (got == 0) {
    // The file is shorter than we thought: another program cut it.
    size_ = pos_;
    return false;
  }
  if (rstart_ + static_cast<int64_t>(got) > size_) size_ = rstart_ + static_cast<int64_t>(got);
  return true;
}

size_t BufferedFile::Read(void* dst, size_t n) {
  if (!raw_ || !status_.ok() || n == 0) return 0;
  if (!wbuf_.empty() && !FlushWrites()) return 0;
  char* out = static_cast<char*>(dst);
  size_t done = 0;
  while (done < n && pos_ < size_) {
    // Serve what the buffer holds at pos_.
    if (rlen_ > 0 && pos_ >= rstart_ && pos_ < rstart_ + static_cast<int64_t>(rlen_)) {
      size_t off = static_cast<size_t>(pos_ - rstart_);
      size_t take = std::min(n - done, rlen_ - off);
      std::memcpy(out + done, rbuf_.data() + off, take);
      done += take;
      pos_ += static_cast<int64_t>(take);
      continue;
    }
    if (!FillAtPosition()) break;
  }
  return done;
}

size_t BufferedFile::Peek(size_t want, const char** bytes) {
  if (!raw_ || !status_.ok()) return 0;
  if (!wbuf_.empty() && !FlushWrites()) return 0;
  if (pos_ >= size_) return 0;
  want = std::min(want, kBufferSize);
  const int64_t end = rstart_ + static_cast<int64_t>(rlen_);
  const bool holds = rlen_ > 0 && pos_ >= rstart_ && pos_ < end;
  // Too few bytes buffered from here, with more in the file: read in anew.
  if (!holds || (end - pos_ < static_cast<int64_t>(want) && end < size_)) {
    if (!FillAtPosition()) return 0;
  }
  size_t off = static_cast<size_t>(pos_ - rstart_);
  *bytes = rbuf_.data() + off;
  return rlen_ - off;
}

void BufferedFile::Write(const void* src, size_t n) {
  if (!raw_ || !status_.ok() || n == 0) return;
  const char* in = static_cast<const char*>(src);
  // Bytes written over the read buffer would leave it stale.
  if (rlen_ > 0 && pos_ < rstart_ + static_cast<int64_t>(rlen_) &&
      pos_ + static_cast<int64_t>(n) > rstart_) {
    DropReadBuffer();
  }
  if (!wbuf_.empty() && wstart_ + static_cast<int64_t>(wbuf_.size()) != pos_) {
    if (!FlushWrites()) return;
  }
  if (wbuf_.empty()) wstart_ = pos_;
  if (wbuf_.size() + n > kBufferSize) {
    if (!FlushWrites()) return;
    wstart_ = pos_;
    if (n >= kBufferSize) {
      // A large write goes straight through.
      if (raw_pos_ != pos_) {
        Status s = raw_->Seek(static_cast<uint64_t>(pos_));
        if (!s.ok()) { Fail(s); return; }
        raw_pos_ = pos_;
      }
      Status s = raw_->Write(in, n);
      if (!s.ok()) { Fail(s); return; }
      raw_pos_ += static_cast<int64_t>(n);
      pos_ += static_cast<int64_t>(n);
      size_ = std::max(size_, pos_);
      return;
    }
  }
  if (wbuf_.capacity() < kBufferSize) wbuf_.reserve(kBufferSize);
  wbuf_.insert(wbuf_.end(), in, in + n);
  pos_ += static_cast<int64_t>(n);
  size_ = std::max(size_, pos_);
}

void BufferedFile::Seek(int64_t offset) {
  if (offset < 0) offset = 0;
  pos_ = offset;
}

Status BufferedFile::Flush() {
  if (!raw_) return status_;
  if (FlushWrites()) {
    Status s = raw_->Sync();
    if (!s.ok()) Fail(s);
  }
  return status_;
}

Status BufferedFile::Close() {
  if (!raw_) return status_;
  FlushWrites();
  Status s = raw_->Close();
  Fail(s);
  raw_.reset();
  rbuf_.clear();
  rbuf_.shrink_to_fit();
  wbuf_.clear();
  wbuf_.shrink_to_fit();
  rlen_ = 0;
  return status_;
}

}  // namespace tovalmere
