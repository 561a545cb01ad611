// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The file layer over POSIX calls. It behaves as the Windows layer does
// where the library relies on it: a file without write permission cannot be
// written even by root, folders are listed in the order NTFS gives, and a
// copy keeps the source's last-write time.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <thread>
#include <utility>

#include "platform/dos_time.h"
#include "platform/file_system.h"
#include "platform/folder_ops.h"
#include "platform/listing_order.h"

namespace tovalmere {

namespace {

// strerror_r comes in two shapes (GNU and XSI); these take either result.
[[maybe_unused]] const char* ErrorText(const char* gnu_result, const char*) {
  return gnu_result;
}
[[maybe_unused]] const char* ErrorText(int xsi_result, const char* buf) {
  return xsi_result == 0 ? buf : "unknown error";
}

Status PosixError(const std::string& context, int err) {
  char buf[256] = {};
  std::string why = ErrorText(strerror_r(err, buf, sizeof(buf)), buf);
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return Status::NotFound(context, why);
    case ENOSPC:
    case EDQUOT:
      return Status::NoSpace(context, why);
    default:
      return Status::IOError(context, why);
  }
}

// Locks fd, open on path, as this program's working file without waiting:
// another program of ours that finds it held leaves the name alone
// (Status::Busy). The lock goes with the descriptor.
Status HoldAsWorkingFile(int fd, const std::string& path) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return Status::OK();
  if (errno == EWOULDBLOCK) {
    return Status::Busy(path,
                        "another program is writing it as its working file");
  }
  return PosixError(path, errno);
}

Status ReadOnlyError(const std::string& path) {
  return Status::ReadOnly(path, "file is read-only");
}

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.size = static_cast<uint64_t>(st.st_size);
  id.mtime_ns =
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.volume = static_cast<uint64_t>(st.st_dev);
  id.index = static_cast<uint64_t>(st.st_ino);
  return id;
}

Status NotRegularError(const std::string& path, const struct stat& st) {
  return Status::IOError(
      path, S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file");
}

// No write permission bit at all: read-only as Windows sees it, which the
// layer honours also for root.
bool IsReadOnly(const struct stat& st) { return (st.st_mode & 0222) == 0; }

int OpenNoIntr(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Status ClearNonBlocking(int fd, const std::string& path) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    return PosixError(path, errno);
  }
  return Status::OK();
}

Status SyncFd(int fd, const std::string& path) {
  int r;
  do {
    r = ::fsync(fd);
  } while (r < 0 && errno == EINTR);
  return r < 0 ? PosixError(path, errno) : Status::OK();
}

Status WriteAll(int fd, const char* src, size_t n, const std::string& path) {
  while (n > 0) {
    ssize_t w = ::write(fd, src, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return PosixError(path, errno);
    }
    if (w == 0) return Status::IOError(path, "write made no progress");
    src += w;
    n -= static_cast<size_t>(w);
  }
  return Status::OK();
}

// Reads until n bytes are in or the end of the file is reached.
Status ReadFully(int fd, char* dst, size_t n, size_t* got,
                 const std::string& path) {
  *got = 0;
  while (*got < n) {
    ssize_t r = ::read(fd, dst + *got, n - *got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return PosixError(path, errno);
    }
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  return Status::OK();
}

// Owns a descriptor, so that no way out of a function leaves it open. A
// caller that must hear about a failed close calls Close().
class ScopedFd {
 public:
  ScopedFd() = default;
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(ScopedFd&& other) noexcept : fd_(other.Release()) {}
  ScopedFd& operator=(ScopedFd&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~ScopedFd() { Reset(-1); }

  bool is_valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes the descriptor; returns 0, or the errno of a failed close. Linux
  // releases the descriptor even when close reports EINTR, so that is never
  // retried and counts as closed.
  int Close() {
    const int fd = Release();
    return ::close(fd) < 0 && errno != EINTR ? errno : 0;
  }

 private:
  int fd_ = -1;
};

// Owns a folder being listed.
class ScopedDir {
 public:
  explicit ScopedDir(DIR* dir) : dir_(dir) {}
  ScopedDir(const ScopedDir&) = delete;
  ScopedDir& operator=(const ScopedDir&) = delete;
  ~ScopedDir() {
    if (dir_ != nullptr) ::closedir(dir_);
  }

  bool is_valid() const { return dir_ != nullptr; }
  DIR* get() const { return dir_; }

 private:
  DIR* const dir_;
};

class PosixFile final : public RawFile {
 public:
  PosixFile(ScopedFd fd, std::string path)
      : fd_(std::move(fd)), path_(std::move(path)) {}

  Status Read(char* dst, size_t n, size_t* got) override {
    *got = 0;
    if (!fd_.is_valid()) return Closed();
    return ReadFully(fd_.get(), dst, n, got, path_);
  }

  Status Write(const char* src, size_t n) override {
    if (!fd_.is_valid()) return Closed();
    return WriteAll(fd_.get(), src, n, path_);
  }

  Status Seek(uint64_t offset) override {
    if (!fd_.is_valid()) return Closed();
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
      return Status::IOError(path_, "offset out of range");
    }
    if (::lseek(fd_.get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
      return PosixError(path_, errno);
    }
    return Status::OK();
  }

  Status Size(uint64_t* size) override {
    *size = 0;
    if (!fd_.is_valid()) return Closed();
    struct stat st;
    if (::fstat(fd_.get(), &st) < 0) return PosixError(path_, errno);
    *size = static_cast<uint64_t>(st.st_size);
    return Status::OK();
  }

  Status Truncate(uint64_t size) override {
    if (!fd_.is_valid()) return Closed();
    if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
      return Status::IOError(path_, "size out of range");
    }
    if (::ftruncate(fd_.get(), static_cast<off_t>(size)) < 0) {
      return PosixError(path_, errno);
    }
    return Status::OK();
  }

  Status Sync() override {
    if (!fd_.is_valid()) return Closed();
    return SyncFd(fd_.get(), path_);
  }

  Status Lock(FileLock kind) override {
    if (!fd_.is_valid()) return Closed();
    int r;
    do {
      r = ::flock(fd_.get(), kind == FileLock::kShared ? LOCK_SH : LOCK_EX);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? PosixError(path_, errno) : Status::OK();
  }

  Status SyncData() override {
    if (!fd_.is_valid()) return Closed();
    int r;
    do {
      r = ::fdatasync(fd_.get());
    } while (r < 0 && errno == EINTR);
    return r < 0 ? PosixError(path_, errno) : Status::OK();
  }

  Status StartSync() override {
    if (!fd_.is_valid()) return Closed();
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a hint: where it fails, Sync does it all.
    (void)::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return Status::OK();
  }

  Status DosTime(int32_t* stamp) override {
    *stamp = -1;
    if (!fd_.is_valid()) return Closed();
    struct stat st;
    if (::fstat(fd_.get(), &st) < 0) return PosixError(path_, errno);
    struct tm local;
    if (::localtime_r(&st.st_mtime, &local) == nullptr) {
      return Status::IOError(path_, "last-write time cannot be converted");
    }
    if (!PackDosTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec, stamp)) {
      return Status::IOError(path_, "last-write time outside 1980-2107");
    }
    return Status::OK();
  }

  Status Identity(FileIdentity* id) override {
    *id = FileIdentity();
    if (!fd_.is_valid()) return Closed();
    struct stat st;
    if (::fstat(fd_.get(), &st) < 0) return PosixError(path_, errno);
    *id = IdentityOf(st);
    return Status::OK();
  }

  Status SetModeLike(const std::string& like, uint32_t deny) override {
    if (!fd_.is_valid()) return Closed();
    struct stat st;
    if (::stat(like.c_str(), &st) < 0) return PosixError(like, errno);
    // Owner and group first: changing them may clear set-id bits that the
    // mode then restores. Only a privileged process may give a file away,
    // so a refusal there is no failure.
    if (::fchown(fd_.get(), st.st_uid, st.st_gid) < 0 && errno != EPERM)
      return PosixError(path_, errno);
    if (::fchmod(fd_.get(), st.st_mode & 07777 & ~static_cast<mode_t>(deny)) <
        0)
      return PosixError(path_, errno);
    return Status::OK();
  }

  Status Close() override {
    if (!fd_.is_valid()) return Closed();
    const int err = fd_.Close();
    return err != 0 ? PosixError(path_, err) : Status::OK();
  }

 private:
  Status Closed() const { return Status::IOError(path_, "file is closed"); }

  ScopedFd fd_;
  std::string path_;
};

// Clears the way for a new file under path, touching nothing through the
// name: a symbolic link goes as a name, never followed; a regular file this
// process may write goes too (it was to be emptied anyway), unless another
// program of ours holds it as its working file (Status::Busy). A read-only
// file, one the process may not write, a folder or anything else stays, and
// the new file cannot be made.
Status ClearName(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) < 0) {
    return errno == ENOENT ? Status::OK() : PosixError(path, errno);
  }
  if (!S_ISLNK(st.st_mode)) {
    if (!S_ISREG(st.st_mode)) return NotRegularError(path, st);
    if (IsReadOnly(st)) return ReadOnlyError(path);
    // Opened for writing only to learn whether it may be written, and to
    // ask for its lock; O_NOFOLLOW and O_NONBLOCK in case the name changed
    // into a link or a FIFO since the lstat.
    ScopedFd f(OpenNoIntr(path.c_str(),
                          O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                              O_CLOEXEC));
    if (!f.is_valid()) {
      // Gone or turned into a link meanwhile: the caller tries again.
      if (errno == ENOENT || errno == ELOOP) return Status::OK();
      return PosixError(path, errno);
    }
    struct stat now;
    if (::fstat(f.get(), &now) < 0) return PosixError(path, errno);
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) return Status::OK();
    Status held = HoldAsWorkingFile(f.get(), path);
    if (!held.ok()) return held;
  }
  if (::unlink(path.c_str()) < 0 && errno != ENOENT)
    return PosixError(path, errno);
  return Status::OK();
}

// Makes path a new, empty file for reading and writing. It is always a file
// this call made: whatever was under the name is cleared first as
// ClearName says, and the file is made exclusively, never through a link,
// so a name planted by someone who may write into the folder leads nowhere.
Status CreateNew(const std::string& path, ScopedFd* fd) {
  fd->Reset(-1);
  const int kFlags =
      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  // Another program may put something under the name between the clearing
  // and the making; a few rounds settle that.
  for (int attempt = 0; attempt < 4; ++attempt) {
    ScopedFd f(OpenNoIntr(path.c_str(), kFlags, 0666));
    if (f.is_valid()) {
      *fd = std::move(f);
      return Status::OK();
    }
    if (errno != EEXIST) return PosixError(path, errno);
    Status s = ClearName(path);
    if (!s.ok()) return s;
  }
  return Status::IOError(path, "file keeps changing while it is made");
}

// The folder that holds path, for syncing a rename.
std::string ParentFolder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// flock on the folder's descriptor; closing it releases the lock.
class PosixFolderLock final : public FolderLock {
 public:
  explicit PosixFolderLock(ScopedFd fd) : fd_(std::move(fd)) {}

 private:
  ScopedFd fd_;
};

// A turn is an open-file-description lock on bytes far beyond any end of
// file: it keeps no one from the file's bytes, does not meet the flock that
// readers and the in-place append take, and, unlike a process's fcntl
// locks, is not lost when the process closes another descriptor of the
// file. Closing the descriptor ends it.
class PosixTurnLock final : public TurnLock {
 public:
  explicit PosixTurnLock(ScopedFd fd) : fd_(std::move(fd)) {}

 private:
  ScopedFd fd_;
};

// The byte whose write lock is the turn, and the one on which those who
// wait hold read locks: someone who comes fresh sees them and waits in
// line rather than take the turn from under them.
constexpr off_t kTurnByte = std::numeric_limits<off_t>::max() - 1;
constexpr off_t kQueueByte = std::numeric_limits<off_t>::max() - 2;

// F_OFD_SETLK of type on byte at; 0, or the errno.
int OfdLock(int fd, short type, off_t at) {
#ifdef F_OFD_SETLK
  struct flock l = {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = at;
  l.l_len = 1;
  int r;
  do {
    r = ::fcntl(fd, F_OFD_SETLK, &l);
  } while (r < 0 && errno == EINTR);
  return r < 0 ? (errno == EACCES ? EAGAIN : errno) : 0;
#else
  (void)fd;
  (void)type;
  (void)at;
  return EINVAL;
#endif
}

// Whether another open file holds a read lock on byte at (someone waits).
bool OthersWait(int fd, off_t at) {
#ifdef F_OFD_GETLK
  struct flock l = {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = at;
  l.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
#else
  (void)fd;
  (void)at;
  return false;
#endif
}

Status TakeTurnAt(const std::string& path, int wait_ms,
                  std::unique_ptr<TurnLock>* turn) {
  turn->reset();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(wait_ms);
  bool queued = false;  // holding a read lock on the queue byte
  ScopedFd fd;
  for (;;) {
    if (!fd.is_valid()) {
      fd.Reset(
          OpenNoIntr(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      struct stat st;
      if (!fd.is_valid() || ::fstat(fd.get(), &st) < 0 ||
          !S_ISREG(st.st_mode)) {
        // Nothing to take a turn on: the change meets that itself.
        turn->reset(new TurnLock);
        return Status::OK();
      }
      if (queued && OfdLock(fd.get(), F_RDLCK, kQueueByte) != 0) queued = false;
    }
    int err = EAGAIN;
    // Someone fresh lets those who wait go first.
    if (queued || !OthersWait(fd.get(), kQueueByte))
      err = OfdLock(fd.get(), F_WRLCK, kTurnByte);
    if (err == 0) {
      // The name may have been given a new file while this one was
      // waited for: the turn is that of the file under the name.
      struct stat open_st, named_st;
      if (::fstat(fd.get(), &open_st) == 0 &&
          ::stat(path.c_str(), &named_st) == 0 &&
          open_st.st_dev == named_st.st_dev &&
          open_st.st_ino == named_st.st_ino) {
        if (queued) OfdLock(fd.get(), F_UNLCK, kQueueByte);
        turn->reset(new PosixTurnLock(std::move(fd)));
        return Status::OK();
      }
      fd.Reset(-1);
      continue;
    }
    if (err != EAGAIN) {
      // No such lock here (an old kernel, a file system without it).
      turn->reset(new TurnLock);
      return Status::OK();
    }
    if (Clock::now() >= deadline) {
      return Status::Busy(path, "another program of ours kept changing it");
    }
    if (!queued) queued = OfdLock(fd.get(), F_RDLCK, kQueueByte) == 0;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

class PosixFileSystem final : public FileSystem {
 public:
  Status TakeTurn(const std::string& path, int wait_ms,
                  std::unique_ptr<TurnLock>* turn) override {
    return TakeTurnAt(path, wait_ms, turn);
  }

  char Separator() const override { return '/'; }

  Status OpenExisting(const std::string& path, Access access, Share /*share*/,
                      std::unique_ptr<RawFile>* file) override {
    // POSIX has no share modes; other programs may always open the file.
    file->reset();
    struct stat st;
    if (::stat(path.c_str(), &st) < 0) return PosixError(path, errno);
    if (!S_ISREG(st.st_mode)) return NotRegularError(path, st);
    bool writing = access != Access::kRead;
    if (writing) {
      if (IsReadOnly(st)) return ReadOnlyError(path);
      if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) < 0) {
        return PosixError(path, errno);
      }
    }
    int flags = access == Access::kRead    ? O_RDONLY
                : access == Access::kWrite ? O_WRONLY
                                           : O_RDWR;
    // O_NONBLOCK: should the name turn into a FIFO after the stat, opening it
    // must not wait for the other end.
    ScopedFd fd(
        OpenNoIntr(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.is_valid()) return PosixError(path, errno);
    Status s;
    if (::fstat(fd.get(), &st) < 0) {
      s = PosixError(path, errno);
    } else if (!S_ISREG(st.st_mode)) {
      s = NotRegularError(path, st);
    } else if (writing && IsReadOnly(st)) {
      s = ReadOnlyError(path);
    } else {
      s = ClearNonBlocking(fd.get(), path);
    }
    if (!s.ok()) return s;
    file->reset(new PosixFile(std::move(fd), path));
    return Status::OK();
  }

  Status Create(const std::string& path,
                std::unique_ptr<RawFile>* file) override {
    file->reset();
    ScopedFd fd;
    Status s = CreateNew(path, &fd);
    if (!s.ok()) return s;
    // Held while it is this program's working file: another program's
    // Create of the same name then leaves it alone. The lock goes with the
    // descriptor. Only another program can hold it this early, between the
    // making and here; the name is then its file, no longer this one's.
    Status held = HoldAsWorkingFile(fd.get(), path);
    if (!held.ok()) return held;
    file->reset(new PosixFile(std::move(fd), path));
    return Status::OK();
  }

  bool ReplacesOpenFiles() const override { return true; }
  bool ThreadSafe() const override { return true; }
  // A quarter of the process's descriptors: the host has its own.
  size_t FilesToHoldOpen() const override {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 128;
    const rlim_t quarter = limit.rlim_cur / 4;
    return static_cast<size_t>(
        std::max<rlim_t>(16, std::min<rlim_t>(quarter, 512)));
  }
  bool SwapsFiles() const override { return true; }

  std::unique_ptr<FolderLock> LockFolder(const std::string& folder) override {
    // A bare file name lies in the current folder.
    ScopedFd fd(OpenNoIntr(folder.empty() ? "." : folder.c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.is_valid()) {
      int r;
      do {
        r = ::flock(fd.get(), LOCK_EX);
      } while (r < 0 && errno == EINTR);
      if (r < 0) fd.Reset(-1);
    }
    return std::unique_ptr<FolderLock>(new PosixFolderLock(std::move(fd)));
  }

  Status Resolve(const std::string& path, std::string* resolved) override {
    *resolved = path;
    // As many links in a row as the system follows itself.
    for (int hops = 0; hops < 40; ++hops) {
      struct stat st;
      if (::lstat(resolved->c_str(), &st) < 0) {
        const int err = errno;
        if (err == ENOENT && hops == 0) return Status::OK();
        return err == ENOENT ? Status::NotFound(path, "link leads to no file")
                             : PosixError(path, err);
      }
      if (!S_ISLNK(st.st_mode)) return Status::OK();
      char buf[PATH_MAX];
      const ssize_t n = ::readlink(resolved->c_str(), buf, sizeof buf);
      if (n < 0) return PosixError(path, errno);
      if (static_cast<size_t>(n) >= sizeof buf)
        return PosixError(path, ENAMETOOLONG);
      std::string to(buf, static_cast<size_t>(n));
      if (to.empty()) return Status::NotFound(path, "link leads to no file");
      // A relative link is relative to the folder that holds it.
      const size_t slash = resolved->find_last_of('/');
      *resolved = to[0] == '/' || slash == std::string::npos
                      ? to
                      : resolved->substr(0, slash + 1) + to;
    }
    return PosixError(path, ELOOP);
  }

  bool Exists(const std::string& path) override {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }

  Status List(const std::string& folder,
              std::vector<std::string>* names) override {
    names->clear();
    const std::string dir = folder.empty() ? "/" : folder;
    ScopedDir d(::opendir(dir.c_str()));
    if (!d.is_valid()) return PosixError(dir, errno);
    bool dot = false, dotdot = false;
    for (;;) {
      errno = 0;
      struct dirent* e = ::readdir(d.get());
      if (e == nullptr) break;
      std::string name = e->d_name;
      dot = dot || name == ".";
      dotdot = dotdot || name == "..";
      names->push_back(std::move(name));
    }
    const int err = errno;
    if (err != 0) {
      names->clear();
      return PosixError(dir, err);
    }
    // Windows lists both for every folder but a drive's root; callers count
    // on them.
    if (!dot) names->push_back(".");
    if (!dotdot) names->push_back("..");
    std::sort(names->begin(), names->end(), ListedBefore);
    return Status::OK();
  }

  Status Copy(const std::string& from, const std::string& to) override {
    ScopedFd in(
        OpenNoIntr(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.is_valid()) return PosixError(from, errno);
    struct stat src;
    Status s;
    if (::fstat(in.get(), &src) < 0) {
      s = PosixError(from, errno);
    } else if (!S_ISREG(src.st_mode)) {
      s = NotRegularError(from, src);
    } else {
      s = ClearNonBlocking(in.get(), from);
    }
    if (!s.ok()) return s;

    // Clearing the name of the source itself would leave the copy nothing
    // to come from once this descriptor is closed.
    struct stat dst;
    if (::lstat(to.c_str(), &dst) == 0 && dst.st_dev == src.st_dev &&
        dst.st_ino == src.st_ino) {
      return Status::IOError(to, "source and target are the same file");
    }
    ScopedFd out;
    s = CreateNew(to, &out);
    if (!s.ok()) return s;

    if (s.ok()) s = CopyBytes(in.get(), out.get(), from, to);
    // The copy gets the source's owner and group where the process may set
    // them, its permission bits (a read-only one included) and its times.
    if (s.ok() && ::fchown(out.get(), src.st_uid, src.st_gid) < 0 &&
        errno != EPERM)
      s = PosixError(to, errno);
    if (s.ok() && ::fchmod(out.get(), src.st_mode & 0777) < 0)
      s = PosixError(to, errno);
    if (s.ok()) {
      struct timespec times[2] = {src.st_atim, src.st_mtim};
      if (::futimens(out.get(), times) < 0) s = PosixError(to, errno);
    }
    if (s.ok()) s = SyncFd(out.get(), to);
    in.Close();
    const int err = out.Close();
    if (err != 0) KeepFirstError(&s, PosixError(to, err));
    // The file is this copy's own: a failed one does not stay half
    // written. Whatever was under the name before a failed CreateNew is
    // still there.
    if (!s.ok()) ::unlink(to.c_str());
    return s;
  }

  Status Replace(const std::string& from, const std::string& to) override {
    Status s = ReplaceUnsynced(from, to);
    if (!s.ok()) return s;
    // The new name is durable only once the folder is on the disk. The
    // rename itself has happened, so a failure here is not reported.
    ScopedFd dir(OpenNoIntr(ParentFolder(to).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.is_valid()) (void)SyncFd(dir.get(), to);
    return Status::OK();
  }

  Status ReplaceUnsynced(const std::string& from,
                         const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) < 0) {
      return PosixError(from + " -> " + to, errno);
    }
    return Status::OK();
  }

  Status SyncFolder(const std::string& folder) override {
    const std::string dir = folder.empty() ? "/" : folder;
    ScopedFd fd(OpenNoIntr(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.is_valid()) return PosixError(dir, errno);
    return SyncFd(fd.get(), dir);
  }

  Status Remove(const std::string& path) override {
    if (::unlink(path.c_str()) < 0) return PosixError(path, errno);
    return Status::OK();
  }

  Status ClearStale(const std::string& path) override {
    return ClearName(path);
  }

  Status Identity(const std::string& path, FileIdentity* id) override {
    *id = FileIdentity();
    struct stat st;
    if (::stat(path.c_str(), &st) < 0) return PosixError(path, errno);
    *id = IdentityOf(st);
    return Status::OK();
  }

  Status Exchange(const std::string& a, const std::string& b) override {
    Status s = ExchangeUnsynced(a, b);
    if (!s.ok()) return s;
    // The swap has happened; a failed sync of the folder is not reported,
    // as with Replace.
    (void)SyncParent(b);
    return Status::OK();
  }

  Status ExchangeUnsynced(const std::string& a, const std::string& b) override {
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) <
        0) {
      const int err = errno;
      if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        return Status::NotSupported(a + " <-> " + b,
                                    "the volume cannot swap files");
      }
      return PosixError(a + " <-> " + b, err);
    }
    return Status::OK();
  }

  Status MoveNew(const std::string& from, const std::string& to) override {
    Status s = MoveNewUnsynced(from, to);
    if (!s.ok()) return s;
    (void)SyncParent(to);
    return Status::OK();
  }

  Status MoveNewUnsynced(const std::string& from,
                         const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                    RENAME_NOREPLACE) < 0) {
      const int err = errno;
      if (err == EEXIST) return Status::Exists(to, "exists already");
      if (err != EINVAL && err != ENOSYS && err != ENOTSUP) {
        return PosixError(from + " -> " + to, err);
      }
      // A volume without the flag: a hard link fails on a taken name too.
      if (::link(from.c_str(), to.c_str()) < 0) {
        return errno == EEXIST ? Status::Exists(to, "exists already")
                               : PosixError(from + " -> " + to, errno);
      }
      ::unlink(from.c_str());
    }
    return Status::OK();
  }

  Status KeepAs(const std::string& path, const std::string& backup) override {
    if (::link(path.c_str(), backup.c_str()) < 0) {
      const int err = errno;
      // A volume without hard links gets a copy; anything else is a failure.
      if (err != EPERM && err != EXDEV && err != EOPNOTSUPP && err != EMLINK) {
        return PosixError(backup, err);
      }
      struct stat st;
      if (::lstat(backup.c_str(), &st) == 0)
        return Status::IOError(backup, "exists already");
      Status s = Copy(path, backup);
      if (!s.ok()) return s;
    }
    return SyncParent(backup);
  }

  Status KeepAsUnsynced(const std::string& path,
                        const std::string& backup) override {
    if (::link(path.c_str(), backup.c_str()) == 0) return Status::OK();
    const int err = errno;
    if (err != EPERM && err != EXDEV && err != EOPNOTSUPP && err != EMLINK)
      return PosixError(backup, err);
    return KeepAs(path, backup);  // the copy, durable
  }

  // Folders and name locks: folder_ops_posix.cc.
  Status MakeFolder(const std::string& path) override {
    return folder_ops::MakeFolder(path);
  }
  bool IsFolder(const std::string& path) override {
    return folder_ops::IsFolder(path);
  }
  Status RenameFolder(const std::string& from, const std::string& to) override {
    return folder_ops::RenameFolder(from, to);
  }
  Status ExchangeFolders(const std::string& a, const std::string& b) override {
    return folder_ops::ExchangeFolders(a, b);
  }
  Status RemoveTree(const std::string& path) override {
    return folder_ops::RemoveTree(path);
  }
  Status SyncFile(const std::string& path) override {
    return folder_ops::SyncFile(path);
  }
  void StartSyncFile(const std::string& path) override {
    folder_ops::StartSyncFile(path);
  }
  Status LockName(const std::string& path,
                  std::unique_ptr<FolderLock>* lock) override {
    return folder_ops::LockName(path, lock);
  }

 private:
  // Makes the entry for path durable: its folder is synced.
  static Status SyncParent(const std::string& path) {
    ScopedFd dir(OpenNoIntr(ParentFolder(path).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.is_valid()) return PosixError(ParentFolder(path), errno);
    return SyncFd(dir.get(), path);
  }

  static Status CopyBytes(int in, int out, const std::string& from,
                          const std::string& to) {
    char buf[64 * 1024];
    for (;;) {
      size_t got;
      Status s = ReadFully(in, buf, sizeof(buf), &got, from);
      if (!s.ok()) return s;
      if (got == 0) return Status::OK();
      s = WriteAll(out, buf, got, to);
      if (!s.ok()) return s;
    }
  }
};

}  // namespace

FileSystem* DefaultFileSystem() {
  static FileSystem* const fs = new PosixFileSystem;
  return fs;
}

}  // namespace tovalmere
