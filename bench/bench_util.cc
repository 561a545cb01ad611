// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "bench_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tovalmere {
namespace bench {

namespace {

// Supplies the benchmark's random numbers, clock and blocking file operations. Writes go through
// WriteAll, which finishes short writes, and the two reading loops share the one buffer from
// Block, so they must not run on two threads at once. Failed system calls mostly end in Fatal with
// the errno text; RemoveTree and Exists instead take a failed stat as absence, and FilesIn skips
// such an entry. MirrorFolder combines the others to rebuild a folder.
constexpr size_t kBlock = 1 << 20;

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// One buffer for every copy: allocating it is no part of a copy.
char* Block() {
  static char* const block = static_cast<char*>(std::malloc(kBlock));
  return block;
}

void WriteAll(int fd, const char* p, size_t n, const std::string& path) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    // A short write only advances p: after 4096 of 1048576 bytes, 1044480 remain. A return of 0
    // counts as failure, since retrying it could loop forever.
    if (w <= 0) Fatal(Errno("write " + path));
    p += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

void Fatal(const std::string& what) {
  std::fprintf(stderr, "tovalmere_bench: %s\n", what.c_str());
  std::exit(1);
}

uint64_t Rng::Next() {
  // The state steps by an odd constant and wraps modulo 2^64, so it passes through every 64-bit
  // value before repeating. The lines below scramble a copy and leave the state alone.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void MakeFolders(const std::string& path) {
  // Creates each prefix that ends before a slash, then the whole path: "a/b" gives "a" and "a/b".
  // Starting at 1 keeps the leading slash of an absolute path from yielding an empty prefix.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0755) < 0 && errno != EEXIST)
      Fatal(Errno("mkdir " + part));
  }
}

void RemoveTree(const std::string& path) {
  struct stat st;
  // lstat does not follow a symbolic link, so a link is itself unlinked and its target stays.
  if (::lstat(path.c_str(), &st) < 0) return;
  if (S_ISDIR(st.st_mode)) {
    DIR* d = ::opendir(path.c_str());
    if (d == nullptr) Fatal(Errno("opendir " + path));
    // Names are gathered and the directory closed before anything is deleted, so the listing does
    // not change while it is read and a deep tree holds no descriptor per level.
    std::vector<std::string> names;
    while (struct dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    const std::string dir = path.back() == '/' ? path : path + "/";
    for (const std::string& name : names) RemoveTree(dir + name);
    if (::rmdir(path.c_str()) < 0) Fatal(Errno("rmdir " + path));
  } else if (::unlink(path.c_str()) < 0) {
    Fatal(Errno("unlink " + path));
  }
}

std::vector<std::string> FilesIn(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) Fatal(Errno("opendir " + folder));
  std::vector<std::string> names;
  const std::string dir = folder.back() == '/' ? folder : folder + "/";
  while (struct dirent* e = ::readdir(d)) {
    struct stat st;
    // stat follows links, so a link to a regular file is listed; "." and ".." drop out as
    // directories.
    if (::stat((dir + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      names.push_back(e->d_name);
    }
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) < 0) Fatal(Errno("stat " + path));
  return static_cast<int64_t>(st.st_size);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fatal(Errno("create " + path));
  WriteAll(fd, bytes.data(), bytes.size(), path);
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) < 0) Fatal(Errno("close " + path));
}

std::string ReadWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fatal(Errno("open " + path));
  std::string bytes;
  for (;;) {
    ssize_t r = ::read(fd, Block(), kBlock);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) Fatal(Errno("read " + path));
    if (r == 0) break;
    bytes.append(Block(), static_cast<size_t>(r));
  }
  ::close(fd);
  return bytes;
}

void CopyFileBlocks(const std::string& from, const std::string& to, bool sync,
                    bool keep_time) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Fatal(Errno("open " + from));
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) Fatal(Errno("create " + to));
  char* block = Block();
  for (;;) {
    ssize_t r = ::read(in, block, kBlock);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) Fatal(Errno("read " + from));
    if (r == 0) break;
    WriteAll(out, block, static_cast<size_t>(r), to);
  }
  if (sync && ::fsync(out) < 0) Fatal(Errno("fsync " + to));
  // Done after the last write, since writing would renew the modification time. The access time is
  // carried over as well.
  if (keep_time) {
    struct stat st;
    if (::fstat(in, &st) < 0) Fatal(Errno("stat " + from));
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out, times) < 0) Fatal(Errno("futimens " + to));
  }
  ::close(in);
  if (::close(out) < 0) Fatal(Errno("close " + to));
}

void SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fatal(Errno("open " + path));
  if (::fsync(fd) < 0) Fatal(Errno("fsync " + path));
  ::close(fd);
}

void MirrorFolder(const std::string& from, const std::string& to,
                  bool keep_times) {
  // Clearing first drops leftovers, so from must not lie inside to. Subfolders of from are not
  // copied, because FilesIn lists regular files alone.
  RemoveTree(to);
  MakeFolders(to);
  for (const std::string& name : FilesIn(from)) {
    CopyFileBlocks(from + "/" + name, to + "/" + name, false, keep_times);
  }
}

void SyncAll() { ::sync(); }

}  // namespace bench
}  // namespace tovalmere
