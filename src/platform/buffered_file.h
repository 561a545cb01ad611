// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// How the library reads and writes an open file. The two directions never
// share a file: a history is read through a BufferedReader, and what
// replaces it is appended to a working file through a BufferedWriter.
//
// BufferedReader reads from a 64 KiB buffer, so reading a 37-byte record
// head costs no system call of its own and stepping back a few bytes stays
// inside the buffer. BufferedWriter gathers appended bytes in a buffer of the
// same size and hands the system whole buffers; a large append goes straight
// through.
//
// Errors are sticky: the first failure of a file is kept in status(), and
// after it reads deliver nothing and appends are dropped. A read that comes
// up short therefore means the end of the file only while status() is OK,
// and a caller checks status() (or the result of Close) before it trusts
// what it wrote. This keeps record readers simple and still lets no failure
// pass.
//
// Not thread safe.

#ifndef TOVALMERE_PLATFORM_BUFFERED_FILE_H_
#define TOVALMERE_PLATFORM_BUFFERED_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace tovalmere {

class BufferedReader {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  BufferedReader() = default;
  // Takes over raw, whose position must be 0.
  explicit BufferedReader(std::unique_ptr<RawFile> raw);
  BufferedReader(const BufferedReader&) = delete;
  BufferedReader& operator=(const BufferedReader&) = delete;
  // Closes the file if still open; an error is then lost.
  ~BufferedReader();

  // Opens an existing file at position 0. It is opened for reading and
  // writing, shared, although only read: a file the library may not change
  // (a read-only one) is one it cannot open, as the hosts expect.
  static Status OpenExisting(FileSystem* fs, const std::string& path,
                             BufferedReader* file);

  const Status& status() const { return status_; }

  // Reads up to n bytes at the position and returns the count; fewer than n
  // at the end of the file or after a failure.
  size_t Read(void* dst, size_t n) {
    // A record head or text that the buffer holds whole, as most are.
    if (len_ > 0 && pos_ >= start_ &&
        static_cast<int64_t>(n) <= start_ + static_cast<int64_t>(len_) - pos_) {
      std::memcpy(dst, buf_.get() + (pos_ - start_), n);
      pos_ += static_cast<int64_t>(n);
      return n;
    }
    return ReadSlow(dst, n);
  }
  // Makes the buffer hold at least want bytes from the position on (fewer
  // where the file ends first; want is at most kBufferSize), reading it in
  // where it does not, and returns the count it holds from there with *bytes
  // pointing at them; 0 at the end of the file or after a failure. The
  // position does not move. The bytes stay valid until the next call that
  // reads or closes. Lets a reader search the buffer in place instead of
  // copying out one window per step.
  size_t Peek(size_t want, const char** bytes);
  // Reads the file in pieces of bytes (no fewer than kBufferSize) from
  // here on, for a caller that goes through much of a large file once:
  // fewer, larger reads.
  void SetReadSize(size_t bytes);
  // Moves the position; past the end is allowed (reads give 0).
  void Seek(int64_t offset) { pos_ = offset < 0 ? 0 : offset; }
  int64_t Position() const { return pos_; }
  int64_t Size() const { return size_; }
  bool AtEnd() const { return pos_ >= size_; }

  // Closes the file. Returns the first failure the file had, status()
  // included. A closed reader can be opened again.
  Status Close();
  // Hands the open file over to the caller, who may then write it, and
  // leaves the reader closed; null when it is closed or has failed.
  std::unique_ptr<RawFile> Release();

 private:
  size_t ReadSlow(void* dst, size_t n);
  void Attach(std::unique_ptr<RawFile> raw);
  void Fail(const Status& s);
  // Reads the buffer in at pos_; false at the end of the file or on failure.
  bool FillAtPosition();

  std::unique_ptr<RawFile> raw_;
  Status status_;
  int64_t pos_ = 0;      // logical position
  int64_t size_ = 0;     // the size as last seen
  int64_t raw_pos_ = 0;  // where the OS position is
  // Bytes [start_, start_ + len_) of the file.
  std::unique_ptr<char[]> buf_;
  size_t capacity_ = kBufferSize;  // of buf_, and what a fill reads
  int64_t start_ = 0;
  size_t len_ = 0;
};

class BufferedWriter {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  BufferedWriter() = default;
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;
  // Closes the file if still open; an error is then lost.
  ~BufferedWriter();

  // Creates path empty, replacing a file of that name.
  static Status Create(FileSystem* fs, const std::string& path,
                       BufferedWriter* file);

  const Status& status() const { return status_; }

  // Appends n bytes (buffered).
  void Append(const void* src, size_t n) {
    // Room in a buffer already begun, as a writer of records mostly finds.
    if (len_ > 0 && n <= kBufferSize - len_) {
      std::memcpy(buf_.get() + len_, src, n);
      len_ += n;
      return;
    }
    AppendSlow(src, n);
  }
  // Bytes appended so far, those still buffered included; after a failure,
  // those that reached the system.
  int64_t Size() const { return written_ + static_cast<int64_t>(len_); }

  // Writes n bytes at offset, past what is buffered, without buffering them;
  // for a caller that lays the file out in pieces, and appends nothing
  // after.
  void WriteAt(int64_t offset, const void* src, size_t n);
  // Reads n bytes at offset of what was written; false when fewer came or
  // the file had a failure.
  bool ReadAt(int64_t offset, void* dst, size_t n);

  // Writes the buffered bytes out and makes them durable (fsync /
  // FlushFileBuffers). Returns status().
  Status Flush();
  // Writes the buffered bytes out, begins writing them to the disk
  // (RawFile::StartSync) and lets the buffer go, for a writer that appends
  // nothing more and is made durable later by Flush. Returns status().
  Status StartFlush();
  // Writes buffered bytes out (without syncing) and closes. Returns the first
  // failure the file had, status() included. A closed writer can be created
  // again.
  // The identity of the open file (RawFile::Identity).
  Status Identity(FileIdentity* id);
  // The open file, for a caller that syncs many at once
  // (FileSystem::SyncFiles); null when closed.
  RawFile* raw() const { return raw_.get(); }
  Status Close();

 private:
  void AppendSlow(const void* src, size_t n);
  void Fail(const Status& s);
  // Hands the buffered bytes to the system; false on failure.
  bool WriteBuffer();
  bool WriteThrough(const char* src, size_t n);

  std::unique_ptr<RawFile> raw_;
  Status status_;
  int64_t written_ = 0;  // bytes handed to the system
  std::unique_ptr<char[]> buf_;
  size_t len_ = 0;
};

}  // namespace tovalmere

#endif  // TOVALMERE_PLATFORM_BUFFERED_FILE_H_
