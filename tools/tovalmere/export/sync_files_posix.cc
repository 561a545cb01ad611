// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "export/sync_files.h"

namespace tovalmere {

namespace {

// fsync of one file or folder; "" when it worked, else why not.
std::string Flush(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return std::strerror(errno);
  const int r = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  return r == 0 ? std::string() : std::strerror(err);
}

}  // namespace

void StartWriteback(const std::string& file) {
#ifdef __linux__
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(fd);
#else
  (void)file;
#endif
}

Status SyncFiles(FileSystem* fs, const std::string& folder,
                 const std::vector<std::string>& files) {
  (void)fs;
  // A flush mostly waits for the disk, so a few threads keep it busy; the
  // first file (in the caller's order) that fails is the one reported.
  std::atomic<size_t> next{0};
  std::mutex mu;
  size_t failed = files.size();
  std::string why;
  auto work = [&] {
    for (size_t i; (i = next++) < files.size();) {
      std::string err = Flush(files[i], 0);
      if (err.empty()) continue;
      std::lock_guard<std::mutex> l(mu);
      if (i < failed) failed = i, why = std::move(err);
    }
  };
  const size_t n = std::min<size_t>(8, (files.size() + 63) / 64);
  std::vector<std::thread> threads;
  for (size_t t = 1; t < n; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  if (failed < files.size()) return Status::IOError(files[failed], why);

  // Then the folders, so that the files' names are durable too.
  std::set<std::string> folders{folder};
  for (const std::string& path : files) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > folder.size())
      folders.insert(path.substr(0, slash));
  }
  for (const std::string& f : folders) {
    const std::string err = Flush(f, O_DIRECTORY);
    if (!err.empty()) return Status::IOError(f, err);
  }
  return Status::OK();
}

}  // namespace tovalmere
