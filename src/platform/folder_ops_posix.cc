// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/folder_ops.h"

namespace tovalmere {
namespace folder_ops {

namespace {

Status Error(const std::string& context, int err) {
  const std::string why = std::strerror(err);
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return Status::NotFound(context, why);
    case EEXIST:
      return Status::Exists(context, why);
    case ENOSPC:
    case EDQUOT:
      return Status::NoSpace(context, why);
    default:
      return Status::IOError(context, why);
  }
}

int OpenNoIntr(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenAtNoIntr(int dir, const char* name, int flags) {
  int fd;
  do {
    fd = ::openat(dir, name, flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Status SyncPath(const std::string& path, int flags) {
  const int fd = OpenNoIntr(path.c_str(), O_RDONLY | O_NOFOLLOW | flags);
  if (fd < 0) return Error(path, errno);
  const int r = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  return r == 0 ? Status::OK() : Error(path, err);
}

// Empties the folder open as dir (and closes it), going into its folders
// through their own descriptors, so that no link is ever followed.
Status EmptyFolder(int dir, const std::string& path) {
  DIR* d = ::fdopendir(dir);
  if (d == nullptr) {
    const int err = errno;
    ::close(dir);
    return Error(path, err);
  }
  std::vector<std::string> names;
  errno = 0;
  while (struct dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  }
  Status s = errno != 0 ? Error(path, errno) : Status::OK();
  const int fd = ::dirfd(d);
  for (const std::string& name : names) {
    if (!s.ok()) break;
    const std::string inner = path + "/" + name;
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) < 0) {
      s = Error(inner, errno);
      break;
    }
    if (S_ISDIR(st.st_mode)) {
      const int sub = OpenAtNoIntr(
          fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      if (sub < 0) {
        s = Error(inner, errno);
        break;
      }
      s = EmptyFolder(sub, inner);
      if (s.ok() && ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) < 0)
        s = Error(inner, errno);
    } else if (::unlinkat(fd, name.c_str(), 0) < 0) {
      s = Error(inner, errno);
    }
  }
  ::closedir(d);
  return s;
}

// A lock file removed by its holder before it lets go.
class NameLock final : public FolderLock {
 public:
  NameLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~NameLock() override {
    ::unlink(path_.c_str());
    ::close(fd_);
  }

 private:
  const int fd_;
  const std::string path_;
};

}  // namespace

Status MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) < 0) return Error(path, errno);
  return Status::OK();
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status RenameFolder(const std::string& from, const std::string& to) {
  if (!IsFolder(from)) return Status::NotFound(from, "no such folder");
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return Status::OK();
  }
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP)
    return Error(from + " -> " + to, err);
  // A volume without the flag: rename(2) would put a folder over an empty
  // one, so the name is checked first.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return Status::Exists(to, "exists already");
  if (::rename(from.c_str(), to.c_str()) < 0)
    return Error(from + " -> " + to, errno);
  return Status::OK();
}

Status ExchangeFolders(const std::string& a, const std::string& b) {
  if (!IsFolder(a)) return Status::NotFound(a, "no such folder");
  if (!IsFolder(b)) return Status::NotFound(b, "no such folder");
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) <
      0) {
    const int err = errno;
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
      return Status::NotSupported(a + " <-> " + b,
                                  "the volume cannot swap folders");
    }
    return Error(a + " <-> " + b, err);
  }
  return Status::OK();
}

Status RemoveTree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) < 0)
    return errno == ENOENT ? Status::OK() : Error(path, errno);
  if (!S_ISDIR(st.st_mode)) {
    if (::unlink(path.c_str()) < 0) return Error(path, errno);
    return Status::OK();
  }
  const int dir =
      OpenNoIntr(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (dir < 0) return Error(path, errno);
  Status s = EmptyFolder(dir, path);
  if (s.ok() && ::rmdir(path.c_str()) < 0) s = Error(path, errno);
  return s;
}

Status SyncFile(const std::string& path) { return SyncPath(path, 0); }

void StartSyncFile(const std::string& path) {
#ifdef __linux__
  const int fd = OpenNoIntr(path.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return;
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(fd);
#else
  (void)path;
#endif
}

Status LockName(const std::string& path, std::unique_ptr<FolderLock>* lock) {
  lock->reset();
  // The holder removes the file before it lets go; a program that opened
  // it meanwhile finds, once it has the lock, that the name is no longer
  // that file's, and tries again.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const int fd = OpenNoIntr(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW);
    if (fd < 0) return Error(path, errno);
    int r;
    do {
      r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK)
        return Status::Busy(path, "another program of ours holds it");
      return Error(path, err);
    }
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      lock->reset(new NameLock(fd, path));
      return Status::OK();
    }
    ::close(fd);
  }
  return Status::Busy(path, "taken and let go again and again");
}

}  // namespace folder_ops
}  // namespace tovalmere
