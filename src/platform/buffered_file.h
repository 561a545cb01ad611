// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// BufferedFile is how the library reads and writes an open file. Reads come
// from a 64 KiB buffer, so reading a 37-byte record head costs no system call
// of its own and stepping back a few bytes stays inside the buffer; writes
// gather in a buffer of the same size.
//
// Errors are sticky: the first failure of the file is kept in status(), and
// after it reads deliver nothing and writes are dropped. A read that comes up
// short therefore means the end of the file only while status() is OK, and a
// caller checks status() (or the result of Close) before it trusts what it
// wrote. This keeps record readers simple and still lets no failure pass.
//
// Not thread safe.

#ifndef TOVALMERE_PLATFORM_BUFFERED_FILE_H_
#define TOVALMERE_PLATFORM_BUFFERED_FILE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tovalmere {

class BufferedFile {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  BufferedFile() = default;
  // Takes over raw, whose position must be 0.
  explicit BufferedFile(std::unique_ptr<RawFile> raw);
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;
  // Closes the file if still open; an error is then lost.
  ~BufferedFile();

  // Opens an existing file for reading and writing, shared, at position 0.
  static Status OpenExisting(FileSystem* fs, const std::string& path,
                             BufferedFile* file);
  // Creates path empty (replacing a file of that name) for reading and
  // writing.
  static Status Create(FileSystem* fs, const std::string& path,
                       BufferedFile* file);

  bool is_open() const { return raw_ != nullptr; }
  const Status& status() const { return status_; }

  // Reads up to n bytes at the position and returns the count; fewer than n
  // at the end of the file or after a failure.
  size_t Read(void* dst, size_t n) {
    // A record head or text that the buffer holds whole, as most are.
    if (rlen_ > 0 && pos_ >= rstart_ && wlen_ == 0 &&
        static_cast<int64_t>(n) <= rstart_ + static_cast<int64_t>(rlen_) - pos_) {
      std::memcpy(dst, rbuf_.get() + (pos_ - rstart_), n);
      pos_ += static_cast<int64_t>(n);
      return n;
    }
    return ReadSlow(dst, n);
  }
  // Makes the read buffer hold at least want bytes from the position on
  // (fewer where the file ends first; want is at most kBufferSize), reading
  // it in where it does not, and returns the count it holds from there with
  // *bytes pointing at them; 0 at the end of the file or after a failure.
  // The position does not move. The bytes stay valid until the next call
  // that reads, writes or closes. Lets a reader search the buffer in place
  // instead of copying out one window per step.
  size_t Peek(size_t want, const char** bytes);
  // Writes n bytes at the position (buffered).
  void Write(const void* src, size_t n) {
    // Bytes that go on where the buffered ones end, clear of the read
    // buffer, as a writer of records has them.
    if (wlen_ > 0 && wstart_ + static_cast<int64_t>(wlen_) == pos_ && n <= kBufferSize - wlen_ &&
        (rlen_ == 0 || pos_ >= rstart_ + static_cast<int64_t>(rlen_) ||
         pos_ + static_cast<int64_t>(n) <= rstart_)) {
      std::memcpy(wbuf_.get() + wlen_, src, n);
      wlen_ += n;
      pos_ += static_cast<int64_t>(n);
      if (pos_ > size_) size_ = pos_;
      return;
    }
    WriteSlow(src, n);
  }
  // Moves the position; past the end is allowed for reading (reads give 0).
  void Seek(int64_t offset);
  int64_t Position() const { return pos_; }
  // The file's size, counting bytes still in the write buffer.
  int64_t Size() const { return size_; }
  bool AtEnd() const { return pos_ >= size_; }

  // Writes the buffered bytes out and makes them durable (fsync /
  // FlushFileBuffers). Returns status().
  Status Flush();
  // Writes buffered bytes out (without syncing) and closes. Returns the first
  // failure the file had, status() included. A closed file can be reused.
  Status Close();

 private:
  size_t ReadSlow(void* dst, size_t n);
  void WriteSlow(const void* src, size_t n);
  void Attach(std::unique_ptr<RawFile> raw, const std::string& path);
  void Fail(const Status& s);
  bool FlushWrites();
  void DropReadBuffer();
  // Reads the buffer in at pos_; false at the end of the file or on failure.
  bool FillAtPosition();

  std::unique_ptr<RawFile> raw_;
  Status status_;
  std::string path_;
  int64_t pos_ = 0;        // logical position
  int64_t size_ = 0;       // logical size
  int64_t raw_pos_ = 0;    // where the OS position is
  // Read buffer: bytes [rstart_, rstart_ + rlen_) of the file.
  std::unique_ptr<char[]> rbuf_;
  int64_t rstart_ = 0;
  size_t rlen_ = 0;
  // Write buffer: wlen_ bytes to be written at wstart_.
  std::unique_ptr<char[]> wbuf_;
  size_t wlen_ = 0;
  int64_t wstart_ = 0;
};

}  // namespace tovalmere

#endif  // TOVALMERE_PLATFORM_BUFFERED_FILE_H_
