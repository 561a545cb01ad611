// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The file layer over kernel32's wide file functions. Paths are UTF-8 here
// and go to Windows as UTF-16 (path_names.h), so that any name is reached.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/dos_time.h"
#include "platform/file_system.h"
#include "platform/path_names.h"
#include "platform/folder_ops.h"
#include "platform/windows_error.h"

namespace tovalmere {

Status WindowsError(const std::string& context, DWORD err) {
  wchar_t buf[512] = {};
  DWORD len = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err,
      0, buf, sizeof(buf) / sizeof(buf[0]), nullptr);
  // The system's texts end with a full stop and a line break.
  while (len > 0 && (buf[len - 1] == L'\r' || buf[len - 1] == L'\n' ||
                     buf[len - 1] == L' ' || buf[len - 1] == L'.')) {
    --len;
  }
  buf[len] = L'\0';
  std::string why = len > 0 ? PathFromWide(buf) : std::string("system error");
  why += " (error " + std::to_string(err) + ")";
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return Status::NotFound(context, why);
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return Status::Exists(context, why);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return Status::NoSpace(context, why);
    default:
      return Status::IOError(context, why);
  }
}

namespace {

Status LastError(const std::string& context) {
  return WindowsError(context, ::GetLastError());
}

// FILETIME counts 100-nanosecond steps.
int64_t Nanoseconds(const FILETIME& t) {
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) |
                              t.dwLowDateTime) *
         100;
}

// A failed open of an existing file: a file with the read-only attribute
// refuses writing with "access denied", and says so here.
Status OpenError(const std::string& path, bool writing) {
  const DWORD err = ::GetLastError();
  if (writing && err == ERROR_ACCESS_DENIED) {
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Status::ReadOnly(path, "file is read-only");
    }
  }
  return WindowsError(path, err);
}

// Size and time alone, as a name's identity must be found without opening
// the file (see Identity by path), and the two are compared.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity id;
  id.size =
      (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  id.mtime_ns = Nanoseconds(info.ftLastWriteTime);
  return id;
}

// Owns a file handle, so that no way out of a function leaves it open. A
// caller that must hear about a failed close calls Close().
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~ScopedHandle() { Reset(INVALID_HANDLE_VALUE); }

  bool is_valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE Release() {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void Reset(HANDLE handle) {
    if (is_valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }
  // Closes the handle; false, with GetLastError set, when that failed.
  bool Close() { return ::CloseHandle(Release()) != 0; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Owns a search begun by FindFirstFileW.
class ScopedFindHandle {
 public:
  explicit ScopedFindHandle(HANDLE handle) : handle_(handle) {}
  ScopedFindHandle(const ScopedFindHandle&) = delete;
  ScopedFindHandle& operator=(const ScopedFindHandle&) = delete;
  ~ScopedFindHandle() {
    if (is_valid()) ::FindClose(handle_);
  }

  bool is_valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  const HANDLE handle_;
};

class WindowsFile final : public RawFile {
 public:
  WindowsFile(ScopedHandle handle, std::string path)
      : handle_(std::move(handle)), path_(std::move(path)) {}

  Status Read(char* dst, size_t n, size_t* got) override {
    *got = 0;
    if (!handle_.is_valid()) return Closed();
    // ReadFile gives fewer bytes than asked only at the end of a disk file;
    // looping until it gives none keeps that promise for any count.
    while (*got < n) {
      DWORD want =
          static_cast<DWORD>(n - *got > kMaxChunk ? kMaxChunk : n - *got);
      DWORD read = 0;
      if (!::ReadFile(handle_.get(), dst + *got, want, &read, nullptr)) {
        return LastError(path_);
      }
      if (read == 0) break;
      *got += read;
    }
    return Status::OK();
  }

  Status Write(const char* src, size_t n) override {
    if (!handle_.is_valid()) return Closed();
    while (n > 0) {
      DWORD want = static_cast<DWORD>(n > kMaxChunk ? kMaxChunk : n);
      DWORD written = 0;
      if (!::WriteFile(handle_.get(), src, want, &written, nullptr)) {
        return LastError(path_);
      }
      if (written == 0) return Status::IOError(path_, "write made no progress");
      src += written;
      n -= written;
    }
    return Status::OK();
  }

  Status Seek(uint64_t offset) override {
    if (!handle_.is_valid()) return Closed();
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
      return Status::IOError(path_, "offset out of range");
    }
    LONG high = static_cast<LONG>(offset >> 32);
    // 0xFFFFFFFF is also a valid low word; only the error code tells.
    ::SetLastError(NO_ERROR);
    DWORD low =
        ::SetFilePointer(handle_.get(), static_cast<LONG>(offset & 0xFFFFFFFFu),
                         &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR) {
      return LastError(path_);
    }
    return Status::OK();
  }

  Status Size(uint64_t* size) override {
    *size = 0;
    if (!handle_.is_valid()) return Closed();
    DWORD high = 0;
    ::SetLastError(NO_ERROR);
    DWORD low = ::GetFileSize(handle_.get(), &high);
    if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) {
      return LastError(path_);
    }
    *size = (static_cast<uint64_t>(high) << 32) | low;
    return Status::OK();
  }

  Status Truncate(uint64_t size) override {
    if (!handle_.is_valid()) return Closed();
    // SetEndOfFile cuts at the position, which is put back afterwards.
    LARGE_INTEGER zero, here, at;
    zero.QuadPart = 0;
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(handle_.get(), zero, &here, FILE_CURRENT) ||
        !::SetFilePointerEx(handle_.get(), at, nullptr, FILE_BEGIN)) {
      return LastError(path_);
    }
    const bool cut = ::SetEndOfFile(handle_.get()) != 0;
    const Status s = cut ? Status::OK() : LastError(path_);
    if (!::SetFilePointerEx(handle_.get(), here, nullptr, FILE_BEGIN) &&
        s.ok()) {
      return LastError(path_);
    }
    return s;
  }

  Status Lock(FileLock kind) override {
    if (!handle_.is_valid()) return Closed();
    // A byte far beyond any end of file: locking it keeps no one from the
    // file's bytes, only other programs of ours from the lock.
    OVERLAPPED at = {};
    at.Offset = 0xFFFFFFFEu;
    at.OffsetHigh = 0x7FFFFFFFu;
    if (locked_) {
      OVERLAPPED again = at;
      ::UnlockFileEx(handle_.get(), 0, 1, 0, &again);
      locked_ = false;
    }
    const DWORD flags =
        kind == FileLock::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (!::LockFileEx(handle_.get(), flags, 0, 1, 0, &at))
      return LastError(path_);
    locked_ = true;
    return Status::OK();
  }

  Status Sync() override {
    if (!handle_.is_valid()) return Closed();
    if (!::FlushFileBuffers(handle_.get())) return LastError(path_);
    return Status::OK();
  }

  Status DosTime(int32_t* stamp) override {
    *stamp = -1;
    if (!handle_.is_valid()) return Closed();
    FILETIME written, local;
    SYSTEMTIME parts;
    WORD date = 0, time = 0;
    if (!::GetFileTime(handle_.get(), nullptr, nullptr, &written) ||
        !::FileTimeToLocalFileTime(&written, &local) ||
        !::FileTimeToSystemTime(&local, &parts)) {
      return LastError(path_);
    }
    // Windows refuses a time after 2107, which the date word cannot hold;
    // Wine wraps the year instead. Refuse it here so both agree.
    if (parts.wYear > kLastDosYear) {
      return Status::IOError(path_, "last-write time outside 1980-2107");
    }
    if (!::FileTimeToDosDateTime(&local, &date, &time)) return LastError(path_);
    *stamp = static_cast<int32_t>((static_cast<uint32_t>(date) << 16) | time);
    return Status::OK();
  }

  Status Identity(FileIdentity* id) override {
    *id = FileIdentity();
    if (!handle_.is_valid()) return Closed();
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle_.get(), &info))
      return LastError(path_);
    *id = IdentityOf(info);
    return Status::OK();
  }

  Status Close() override {
    if (!handle_.is_valid()) return Closed();
    if (!handle_.Close()) return LastError(path_);
    return Status::OK();
  }

 private:
  // ReadFile and WriteFile count in DWORDs.
  static constexpr size_t kMaxChunk = 1u << 30;
  bool locked_ = false;

  Status Closed() const { return Status::IOError(path_, "file is closed"); }

  ScopedHandle handle_;
  std::string path_;
};

// Wraps a fresh handle, refusing anything but a disk file (a console, a
// pipe, a device such as NUL).
Status Adopt(ScopedHandle h, const std::string& path,
             std::unique_ptr<RawFile>* file, bool writing) {
  if (!h.is_valid()) return OpenError(path, writing);
  if (::GetFileType(h.get()) != FILE_TYPE_DISK) {
    return Status::IOError(path, "not a regular file");
  }
  file->reset(new WindowsFile(std::move(h), path));
  return Status::OK();
}

// A turn is a named mutex whose name comes from the history's full path
// (ASCII letters folded, as the file system folds them): the name, not an
// open handle, is what stays when a history is replaced, and a waiter holds
// no handle of the file that would keep it from being replaced. The mutex
// belongs to the thread that took it, which must also end the turn; one
// whose holder died is taken over.
class WindowsTurnLock final : public TurnLock {
 public:
  explicit WindowsTurnLock(HANDLE mutex) : mutex_(mutex) {}
  ~WindowsTurnLock() override {
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
  }

 private:
  HANDLE const mutex_;
};

std::string TurnName(const std::string& path) {
  wchar_t full[MAX_PATH * 4];
  const DWORD n = ::GetFullPathNameW(WidePath(path).c_str(),
                                     sizeof full / sizeof full[0], full, nullptr);
  std::string key = n > 0 && n < sizeof full / sizeof full[0]
                        ? PathFromWide(full)
                        : path;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  char name[64];
  std::snprintf(name, sizeof name, "Local\\TovalmereTurn%016llX",
                static_cast<unsigned long long>(hash));
  return name;
}

// Clears the way for a new file under path, opening nothing through the
// name: a reparse point (a symbolic link, a junction) goes as a name, never
// followed; a plain file goes too, unless another program of ours has it
// open as its working file (Status::Busy). A read-only file, a folder or a
// file that cannot be removed stays, and the new file cannot be made.
Status ClearName(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Status::OK();
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  BOOL gone;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    gone = folder ? ::RemoveDirectoryW(WidePath(path).c_str())
                  : ::DeleteFileW(WidePath(path).c_str());
  } else if (folder) {
    return Status::IOError(path, "is a folder");
  } else if (attributes & FILE_ATTRIBUTE_READONLY) {
    return Status::ReadOnly(path, "file is read-only");
  } else {
    gone = ::DeleteFileW(WidePath(path).c_str());
  }
  if (gone) return Status::OK();
  const DWORD err = ::GetLastError();
  if (err == ERROR_FILE_NOT_FOUND) return Status::OK();
  if (err == ERROR_SHARING_VIOLATION) {
    return Status::Busy(path,
                        "another program is writing it as its working file");
  }
  return WindowsError(path, err);
}

// Makes path a new, empty file: what was under the name is cleared first as
// ClearName says, and the file is made only if the name is free, never
// through a link.
ScopedHandle CreateNew(const std::string& path, Status* s) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    // No write sharing: another program's Create of the same working file
    // fails while this one is open, and no delete sharing keeps it from
    // being cleared away.
    ScopedHandle h(::CreateFileW(
        WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
        CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr));
    if (h.is_valid()) {
      *s = Status::OK();
      return h;
    }
    const DWORD err = ::GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) {
      *s = err == ERROR_SHARING_VIOLATION
               ? Status::Busy(path,
                              "another program is writing it as its working "
                              "file")
               : WindowsError(path, err);
      return ScopedHandle();
    }
    *s = ClearName(path);
    if (!s->ok()) return ScopedHandle();
  }
  *s = Status::IOError(path, "file keeps changing while it is made");
  return ScopedHandle();
}

class WindowsFileSystem final : public FileSystem {
 public:
  Status TakeTurn(const std::string& path, int wait_ms,
                  std::unique_ptr<TurnLock>* turn) override {
    turn->reset();
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, TurnName(path).c_str());
    if (mutex == nullptr) {
      turn->reset(new TurnLock);
      return Status::OK();
    }
    const DWORD r = ::WaitForSingleObject(mutex, static_cast<DWORD>(wait_ms));
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
      turn->reset(new WindowsTurnLock(mutex));
      return Status::OK();
    }
    ::CloseHandle(mutex);
    if (r == WAIT_TIMEOUT) {
      return Status::Busy(path, "another program of ours kept changing it");
    }
    turn->reset(new TurnLock);
    return Status::OK();
  }

  char Separator() const override { return '\\'; }

  Status OpenExisting(const std::string& path, Access access, Share share,
                      std::unique_ptr<RawFile>* file) override {
    file->reset();
    DWORD desired = access == Access::kRead    ? GENERIC_READ
                    : access == Access::kWrite ? GENERIC_WRITE
                                               : GENERIC_READ | GENERIC_WRITE;
    DWORD sharing = share == Share::kNone   ? 0
                    : share == Share::kRead ? FILE_SHARE_READ
                    : share == Share::kWrite
                        ? FILE_SHARE_WRITE
                        : FILE_SHARE_READ | FILE_SHARE_WRITE;
    ScopedHandle h(::CreateFileW(WidePath(path).c_str(), desired, sharing,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
    return Adopt(std::move(h), path, file, access != Access::kRead);
  }

  Status Create(const std::string& path,
                std::unique_ptr<RawFile>* file) override {
    file->reset();
    Status s;
    ScopedHandle h = CreateNew(path, &s);
    if (!s.ok()) return s;
    return Adopt(std::move(h), path, file, true);
  }

  bool ReplacesOpenFiles() const override { return false; }
  bool ThreadSafe() const override { return true; }
  // Handles are not the scarce kind of descriptor that POSIX has.
  size_t FilesToHoldOpen() const override { return 512; }
  bool SwapsFiles() const override { return false; }

  // Windows has no swap for the lock to guard; the checks stand alone.
  std::unique_ptr<FolderLock> LockFolder(const std::string&) override {
    return std::unique_ptr<FolderLock>(new FolderLock);
  }

  bool Exists(const std::string& path) override {
    // FindFirstFileW takes wildcards: "x*" would find some other file.
    if (path.find_first_of("*?") != std::string::npos) return false;
    WIN32_FIND_DATAW data;
    ScopedFindHandle h(::FindFirstFileW(WidePath(path).c_str(), &data));
    return h.is_valid();
  }

  Status List(const std::string& folder,
              std::vector<std::string>* names) override {
    names->clear();
    WIN32_FIND_DATAW data;
    ScopedFindHandle h(
        ::FindFirstFileW(WidePath(folder + "*.*").c_str(), &data));
    if (!h.is_valid()) return LastError(folder);
    do {
      names->push_back(PathFromWide(data.cFileName));
    } while (::FindNextFileW(h.get(), &data));
    const DWORD err = ::GetLastError();
    if (err != ERROR_NO_MORE_FILES) {
      names->clear();
      return WindowsError(folder, err);
    }
    return Status::OK();
  }

  Status Copy(const std::string& from, const std::string& to) override {
    // Nothing is cleared for a source that cannot be read, nor for a copy
    // onto the source itself.
    {
      ScopedHandle source(::CreateFileW(
          WidePath(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!source.is_valid()) return LastError(from);
      ScopedHandle target(::CreateFileW(
          WidePath(to).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
          nullptr, OPEN_EXISTING,
          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      BY_HANDLE_FILE_INFORMATION a, b;
      if (target.is_valid() && ::GetFileInformationByHandle(source.get(), &a) &&
          ::GetFileInformationByHandle(target.get(), &b) &&
          a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
          a.nFileIndexHigh == b.nFileIndexHigh &&
          a.nFileIndexLow == b.nFileIndexLow) {
        return Status::IOError(to, "source and target are the same file");
      }
    }
    // Never through what is under the name: it is cleared, and the copy
    // made only where the name is free.
    Status cleared = ClearName(to);
    if (!cleared.ok()) return cleared;
    if (!::CopyFileW(WidePath(from).c_str(), WidePath(to).c_str(), TRUE)) {
      const DWORD err = ::GetLastError();
      // CopyFileW does not say which side failed: a source that cannot be
      // opened for reading is the one.
      ScopedHandle source(::CreateFileW(WidePath(from).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
      return WindowsError(source.is_valid() ? to : from, err);
    }
    return Flush(to);
  }

  Status Replace(const std::string& from, const std::string& to) override {
    if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return LastError(from + " -> " + to);
    }
    return Status::OK();
  }

  Status Remove(const std::string& path) override {
    if (!::DeleteFileW(WidePath(path).c_str())) return LastError(path);
    return Status::OK();
  }

  Status ClearStale(const std::string& path) override {
    return ClearName(path);
  }

  Status Resolve(const std::string& path, std::string* resolved) override {
    *resolved = path;
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return Status::OK();
    }
    // Opened through the link, for the name of what it leads to.
    ScopedHandle h(::CreateFileW(
        WidePath(path).c_str(), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.is_valid()) {
      const DWORD err = ::GetLastError();
      return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
                 ? Status::NotFound(path, "link leads to no file")
                 : WindowsError(path, err);
    }
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = ::GetFinalPathNameByHandleW(
        h.get(), buf, sizeof buf / sizeof buf[0], FILE_NAME_NORMALIZED);
    if (n == 0 || n >= sizeof buf / sizeof buf[0]) return LastError(path);
    std::string name = PathFromWide(buf);
    // "\\?\C:\..." names the file as the system does; callers use the
    // plain form.
    if (name.compare(0, 4, "\\\\?\\") == 0) name.erase(0, 4);
    *resolved = name;
    return Status::OK();
  }

  Status Identity(const std::string& path, FileIdentity* id) override {
    *id = FileIdentity();
    // Asked without opening the file: a handle, even one of attributes
    // alone, would make another program's replacement of the history fail
    // while it is open.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard,
                                &data)) {
      return LastError(path);
    }
    id->size =
        (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    id->mtime_ns = Nanoseconds(data.ftLastWriteTime);
    return Status::OK();
  }

  Status Exchange(const std::string& a, const std::string& b) override {
    return Status::NotSupported(a + " <-> " + b,
                                "Windows cannot swap two files");
  }

  Status MoveNew(const std::string& from, const std::string& to) override {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
    if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                       MOVEFILE_WRITE_THROUGH)) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) {
        return Status::Exists(to, "exists already");
      }
      return WindowsError(from + " -> " + to, err);
    }
    return Status::OK();
  }

  Status KeepAs(const std::string& path, const std::string& backup) override {
    if (::CreateHardLinkW(WidePath(backup).c_str(), WidePath(path).c_str(),
                          nullptr))
      return Status::OK();
    const DWORD err = ::GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) {
      return WindowsError(backup, err);
    }
    // A volume without hard links (FAT) gets a copy, made durable.
    if (!::CopyFileW(WidePath(path).c_str(), WidePath(backup).c_str(), TRUE))
      return LastError(backup);
    return Flush(backup);
  }

  // Folders and name locks: folder_ops_win32.cc.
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
  Status LockName(const std::string& path,
                  std::unique_ptr<FolderLock>* lock) override {
    return folder_ops::LockName(path, lock);
  }

 private:
  // CopyFileW leaves the copy in the system's cache: it is on the disk only
  // once flushed.
  // A copy of a read-only file is read-only too and cannot be opened for
  // the flush: its attribute is set aside meanwhile.
  static Status Flush(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError(path);
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only &&
        !::SetFileAttributesW(WidePath(path).c_str(),
                              attributes & ~FILE_ATTRIBUTE_READONLY)) {
      return LastError(path);
    }
    Status s;
    {
      ScopedHandle h(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
      if (!h.is_valid() || !::FlushFileBuffers(h.get()) || !h.Close())
        s = LastError(path);
    }
    if (read_only &&
        !::SetFileAttributesW(WidePath(path).c_str(), attributes)) {
      KeepFirstError(&s, LastError(path));
    }
    return s;
  }
};

}  // namespace

FileSystem* DefaultFileSystem() {
  static FileSystem* const fs = new WindowsFileSystem;
  return fs;
}

}  // namespace tovalmere
