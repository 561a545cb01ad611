// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "platform/buffered_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tovalmere {

// --- BufferedReader ---------------------------------------------------------

BufferedReader::BufferedReader(std::unique_ptr<RawFile> raw) {
  Attach(std::move(raw));
}

BufferedReader::~BufferedReader() {
  if (raw_) Close();
}

void BufferedReader::Attach(std::unique_ptr<RawFile> raw) {
  raw_ = std::move(raw);
  status_ = Status::OK();
  pos_ = size_ = raw_pos_ = start_ = 0;
  len_ = 0;
  if (capacity_ != kBufferSize) buf_.reset();
  capacity_ = kBufferSize;
  uint64_t size = 0;
  Status s = raw_->Size(&size);
  if (!s.ok()) Fail(s);
  size_ = static_cast<int64_t>(size);
}

Status BufferedReader::OpenExisting(FileSystem* fs, const std::string& path,
                                    BufferedReader* file) {
  if (file->raw_) file->Close();
  std::unique_ptr<RawFile> raw;
  Status s =
      fs->OpenExisting(path, Access::kReadWrite, Share::kReadWrite, &raw);
  if (!s.ok()) return s;
  // A record added in place is never seen half made (see AddMessage); the
  // read goes on without the lock where the system has none to give.
  raw->Lock(FileLock::kShared);
  file->Attach(std::move(raw));
  return file->status_;
}

void BufferedReader::Fail(const Status& s) {
  if (status_.ok()) status_ = s;
  // Nothing more is read, the inline path included.
  if (!status_.ok()) len_ = 0;
}

void BufferedReader::SetReadSize(size_t bytes) {
  bytes = std::max(bytes, kBufferSize);
  if (bytes == capacity_) return;
  capacity_ = bytes;
  if (!buf_) return;
  // The bytes held stay held, where they fit.
  std::unique_ptr<char[]> buf(new char[capacity_]);
  len_ = std::min(len_, capacity_);
  std::memcpy(buf.get(), buf_.get(), len_);
  buf_ = std::move(buf);
}

bool BufferedReader::FillAtPosition() {
  if (!buf_) buf_.reset(new char[capacity_]);
  if (raw_pos_ != pos_) {
    Status s = raw_->Seek(static_cast<uint64_t>(pos_));
    if (!s.ok()) {
      Fail(s);
      return false;
    }
    raw_pos_ = pos_;
  }
  size_t got = 0;
  Status s = raw_->Read(buf_.get(), capacity_, &got);
  if (!s.ok()) {
    Fail(s);
    return false;
  }
  raw_pos_ += static_cast<int64_t>(got);
  start_ = pos_;
  len_ = got;
  if (got == 0) {
    // The file is shorter than we thought: another program cut it.
    size_ = pos_;
    return false;
  }
  size_ = std::max(size_, start_ + static_cast<int64_t>(got));
  return true;
}

size_t BufferedReader::ReadSlow(void* dst, size_t n) {
  if (!raw_ || !status_.ok() || n == 0) return 0;
  char* out = static_cast<char*>(dst);
  size_t done = 0;
  while (done < n && pos_ < size_) {
    // Serve what the buffer holds at pos_.
    if (len_ > 0 && pos_ >= start_ &&
        pos_ < start_ + static_cast<int64_t>(len_)) {
      size_t off = static_cast<size_t>(pos_ - start_);
      size_t take = std::min(n - done, len_ - off);
      std::memcpy(out + done, buf_.get() + off, take);
      done += take;
      pos_ += static_cast<int64_t>(take);
      continue;
    }
    if (!FillAtPosition()) break;
  }
  return done;
}

size_t BufferedReader::Peek(size_t want, const char** bytes) {
  if (!raw_ || !status_.ok()) return 0;
  if (pos_ >= size_) return 0;
  want = std::min(want, kBufferSize);
  const int64_t end = start_ + static_cast<int64_t>(len_);
  const bool holds = len_ > 0 && pos_ >= start_ && pos_ < end;
  // Too few bytes buffered from here, with more in the file: read in anew.
  if (!holds || (end - pos_ < static_cast<int64_t>(want) && end < size_)) {
    if (!FillAtPosition()) return 0;
  }
  size_t off = static_cast<size_t>(pos_ - start_);
  *bytes = buf_.get() + off;
  return len_ - off;
}

Status BufferedReader::Close() {
  if (!raw_) return status_;
  Fail(raw_->Close());
  raw_.reset();
  buf_.reset();
  len_ = 0;
  return status_;
}

std::unique_ptr<RawFile> BufferedReader::Release() {
  if (!raw_ || !status_.ok()) return nullptr;
  std::unique_ptr<RawFile> raw = std::move(raw_);
  buf_.reset();
  len_ = 0;
  status_ = Status::IOError("", "file handed over");
  return raw;
}

// --- BufferedWriter ---------------------------------------------------------

BufferedWriter::~BufferedWriter() {
  if (raw_) Close();
}

Status BufferedWriter::Create(FileSystem* fs, const std::string& path,
                              BufferedWriter* file) {
  if (file->raw_) file->Close();
  std::unique_ptr<RawFile> raw;
  Status s = fs->Create(path, &raw);
  if (!s.ok()) return s;
  // A created file is empty, so appending starts at 0.
  file->raw_ = std::move(raw);
  file->status_ = Status::OK();
  file->written_ = 0;
  file->len_ = 0;
  return Status::OK();
}

void BufferedWriter::Fail(const Status& s) {
  if (status_.ok()) status_ = s;
  // Nothing more is written, the inline path included.
  if (!status_.ok()) len_ = 0;
}

bool BufferedWriter::WriteBuffer() {
  if (len_ == 0) return status_.ok();
  Status s = raw_->Write(buf_.get(), len_);
  if (s.ok())
    written_ += static_cast<int64_t>(len_);
  else
    Fail(s);
  len_ = 0;
  return status_.ok();
}

bool BufferedWriter::WriteThrough(const char* src, size_t n) {
  Status s = raw_->Write(src, n);
  if (s.ok())
    written_ += static_cast<int64_t>(n);
  else
    Fail(s);
  return status_.ok();
}

void BufferedWriter::WriteAt(int64_t offset, const void* src, size_t n) {
  if (!raw_ || !WriteBuffer() || n == 0) return;
  Status s = raw_->Seek(static_cast<uint64_t>(offset));
  if (s.ok()) s = raw_->Write(static_cast<const char*>(src), n);
  if (!s.ok()) {
    Fail(s);
    return;
  }
  written_ = std::max(written_, offset + static_cast<int64_t>(n));
}

bool BufferedWriter::ReadAt(int64_t offset, void* dst, size_t n) {
  if (!raw_ || !WriteBuffer()) return false;
  Status s = raw_->Seek(static_cast<uint64_t>(offset));
  char* out = static_cast<char*>(dst);
  size_t done = 0;
  while (s.ok() && done < n) {
    size_t got = 0;
    s = raw_->Read(out + done, n - done, &got);
    if (got == 0) break;
    done += got;
  }
  if (!s.ok()) Fail(s);
  return status_.ok() && done == n;
}

void BufferedWriter::AppendSlow(const void* src, size_t n) {
  if (!raw_ || !status_.ok() || n == 0) return;
  const char* in = static_cast<const char*>(src);
  if (len_ > 0 && len_ + n > kBufferSize && n < kBufferSize) {
    // Top the buffer up so that the system gets whole buffers, which stay
    // aligned with its pages.
    const size_t part = kBufferSize - len_;
    std::memcpy(buf_.get() + len_, in, part);
    len_ = kBufferSize;
    in += part;
    n -= part;
    if (!WriteBuffer()) return;
  }
  if (len_ + n > kBufferSize) {
    // A large append goes straight through, after what is buffered.
    if (WriteBuffer()) WriteThrough(in, n);
    return;
  }
  if (!buf_) buf_.reset(new char[kBufferSize]);
  std::memcpy(buf_.get() + len_, in, n);
  len_ += n;
}

Status BufferedWriter::Flush() {
  if (!raw_) return status_;
  if (WriteBuffer()) Fail(raw_->Sync());
  return status_;
}

Status BufferedWriter::StartFlush() {
  if (!raw_) return status_;
  if (WriteBuffer()) Fail(raw_->StartSync());
  buf_.reset();
  return status_;
}

Status BufferedWriter::Close() {
  if (!raw_) return status_;
  WriteBuffer();
  Fail(raw_->Close());
  raw_.reset();
  buf_.reset();
  len_ = 0;
  return status_;
}

Status BufferedWriter::Identity(FileIdentity* id) {
  *id = FileIdentity();
  if (!raw_) return Status::IOError(std::string(), "file is closed");
  return raw_->Identity(id);
}

}  // namespace tovalmere
