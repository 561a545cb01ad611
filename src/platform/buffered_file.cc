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
  wlen_ = 0;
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
  // Nothing more is read or written, the inline paths included.
  if (!status_.ok()) rlen_ = wlen_ = 0;
}

void BufferedFile::DropReadBuffer() { rlen_ = 0; }

bool BufferedFile::FlushWrites() {
  if (wlen_ == 0) return status_.ok();
  if (status_.ok() && raw_pos_ != wstart_) {
    Status s = raw_->Seek(static_cast<uint64_t>(wstart_));
    if (s.ok()) raw_pos_ = wstart_; else Fail(s);
  }
  if (status_.ok()) {
    Status s = raw_->Write(wbuf_.get(), wlen_);
    if (s.ok()) raw_pos_ += static_cast<int64_t>(wlen_); else Fail(s);
  }
  wlen_ = 0;
  return status_.ok();
}

bool BufferedFile::FillAtPosition() {
  if (!rbuf_) rbuf_.reset(new char[kBufferSize]);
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
  Status s = raw_->Read(rbuf_.get(), kBufferSize, &got);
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

size_t BufferedFile::ReadSlow(void* dst, size_t n) {
  if (!raw_ || !status_.ok() || n == 0) return 0;
  if (wlen_ > 0 && !FlushWrites()) return 0;
  char* out = static_cast<char*>(dst);
  size_t done = 0;
  while (done < n && pos_ < size_) {
    // Serve what the buffer holds at pos_.
    if (rlen_ > 0 && pos_ >= rstart_ && pos_ < rstart_ + static_cast<int64_t>(rlen_)) {
      size_t off = static_cast<size_t>(pos_ - rstart_);
      size_t take = std::min(n - done, rlen_ - off);
      std::memcpy(out + done, rbuf_.get() + off, take);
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
  if (wlen_ > 0 && !FlushWrites()) return 0;
  if (pos_ >= size_) return 0;
  want = std::min(want, kBufferSize);
  const int64_t end = rstart_ + static_cast<int64_t>(rlen_);
  const bool holds = rlen_ > 0 && pos_ >= rstart_ && pos_ < end;
  // Too few bytes buffered from here, with more in the file: read in anew.
  if (!holds || (end - pos_ < static_cast<int64_t>(want) && end < size_)) {
    if (!FillAtPosition()) return 0;
  }
  size_t off = static_cast<size_t>(pos_ - rstart_);
  *bytes = rbuf_.get() + off;
  return rlen_ - off;
}

void BufferedFile::WriteSlow(const void* src, size_t n) {
  if (!raw_ || !status_.ok() || n == 0) return;
  const char* in = static_cast<const char*>(src);
  // Bytes written over the read buffer would leave it stale.
  if (rlen_ > 0 && pos_ < rstart_ + static_cast<int64_t>(rlen_) &&
      pos_ + static_cast<int64_t>(n) > rstart_) {
    DropReadBuffer();
  }
  if (wlen_ > 0 && wstart_ + static_cast<int64_t>(wlen_) != pos_) {
    if (!FlushWrites()) return;
  }
  if (wlen_ == 0) wstart_ = pos_;
  if (wlen_ > 0 && wlen_ + n > kBufferSize && n < kBufferSize) {
    // Top the buffer up so that the system gets whole buffers, which stay
    // aligned with its pages when writing began at a multiple of them.
    const size_t part = kBufferSize - wlen_;
    std::memcpy(wbuf_.get() + wlen_, in, part);
    wlen_ = kBufferSize;
    pos_ += static_cast<int64_t>(part);
    size_ = std::max(size_, pos_);
    in += part;
    n -= part;
    if (!FlushWrites()) return;
    wstart_ = pos_;
  }
  if (wlen_ + n > kBufferSize) {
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
  if (!wbuf_) wbuf_.reset(new char[kBufferSize]);
  std::memcpy(wbuf_.get() + wlen_, in, n);
  wlen_ += n;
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
  rbuf_.reset();
  wbuf_.reset();
  rlen_ = 0;
  wlen_ = 0;
  return status_;
}

}  // namespace tovalmere
