// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <windows.h>

#include <string>
#include <vector>

#include "platform/folder_ops.h"
#include "platform/path_names.h"
#include "platform/windows_error.h"

namespace tovalmere {
namespace folder_ops {

namespace {

// Reads the thread's last error code, so call it straight after the call that failed, before
// another system call can overwrite the code.
Status LastError(const std::string& context) {
  return WindowsError(context, ::GetLastError());
}

// Removes what the folder path holds; a link (a reparse point) is removed
// itself, never entered.
Status EmptyFolder(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileW(WidePath(path + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return LastError(path);
  // The names are gathered first and the search handle closed before anything is removed, so
  // deletions cannot disturb the listing and no search stays open on a folder about to go.
  std::vector<WIN32_FIND_DATAW> entries;
  do {
    const std::string name = PathFromWide(found.cFileName);
    // Following ".." would climb into the parent and empty that too.
    if (name != "." && name != "..") entries.push_back(found);
  } while (::FindNextFileW(h, &found));
  // FindNextFileW returns zero both at the end and on failure; only this code tells them apart,
  // and it must be read before FindClose can change it.
  const DWORD err = ::GetLastError();
  ::FindClose(h);
  if (err != ERROR_NO_MORE_FILES) return WindowsError(path, err);
  for (const WIN32_FIND_DATAW& e : entries) {
    const std::string inner = path + "\\" + PathFromWide(e.cFileName);
    const bool folder = (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool link = (e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // A junction has both bits set: it skips the recursion but still goes to RemoveDirectoryW
    // below, which drops the link and leaves its target alone.
    if (folder && !link) {
      Status s = EmptyFolder(inner);
      // The first failure ends the work; entries already removed stay removed.
      if (!s.ok()) return s;
    }
    if (folder ? !::RemoveDirectoryW(WidePath(inner).c_str())
               : !::DeleteFileW(WidePath(inner).c_str())) {
      return LastError(inner);
    }
  }
  return Status::OK();
}

// Opened alone and removed by the system when its handle closes, also
// when the program that held it ends without closing it.
class NameLock final : public FolderLock {
 public:
  // Takes over the handle, which must have been opened with FILE_FLAG_DELETE_ON_CLOSE, since the
  // destructor only closes it and removes nothing by name.
  explicit NameLock(HANDLE h) : h_(h) {}
  ~NameLock() override { ::CloseHandle(h_); }

 private:
  const HANDLE h_;
};

}  // namespace

Status MakeFolder(const std::string& path) {
  if (!::CreateDirectoryW(WidePath(path).c_str(), nullptr))
    return LastError(path);
  return Status::OK();
}

bool IsFolder(const std::string& path) {
  const DWORD a = ::GetFileAttributesW(WidePath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) &&
         !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

Status RenameFolder(const std::string& from, const std::string& to) {
  // MoveFileExW would move a plain file as well, so files and links are turned away here.
  if (!IsFolder(from)) return Status::NotFound(from, "no such folder");
  // No MOVEFILE_REPLACE_EXISTING: a name that is taken stays as it is.
  if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                     MOVEFILE_WRITE_THROUGH))
    return LastError(from + " -> " + to);
  return Status::OK();
}

Status ExchangeFolders(const std::string& a, const std::string& b) {
  return Status::NotSupported(a + " <-> " + b,
                              "Windows cannot swap two folders");
}

Status RemoveTree(const std::string& path) {
  const DWORD a = ::GetFileAttributesW(WidePath(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = ::GetLastError();
    // A path that is already gone, or whose parent is, counts as removed, so a repeated call
    // succeeds.
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
               ? Status::OK()
               : WindowsError(path, err);
  }
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
    if (!::DeleteFileW(WidePath(path).c_str())) return LastError(path);
    return Status::OK();
  }
  if (!(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
    Status s = EmptyFolder(path);
    if (!s.ok()) return s;
  }
  if (!::RemoveDirectoryW(WidePath(path).c_str())) return LastError(path);
  return Status::OK();
}

Status SyncFile(const std::string& path) {
  // FlushFileBuffers needs a handle with write access; OPEN_EXISTING keeps a missing file an error
  // instead of creating it.
  HANDLE h = ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError(path);
  Status s = ::FlushFileBuffers(h) ? Status::OK() : LastError(path);
  // A failed close is reported only if the flush succeeded, so the earlier error is kept.
  if (!::CloseHandle(h) && s.ok()) s = LastError(path);
  return s;
}

void StartSyncFile(const std::string&) {}

Status LockName(const std::string& path, std::unique_ptr<FolderLock>* lock) {
  // Lets go of any lock the caller still holds here, even if the new attempt then fails.
  lock->reset();
  // Share mode 0 makes opening and locking one step: while this handle is open, a second open
  // fails with a sharing violation.
  HANDLE h = ::CreateFileW(
      WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = ::GetLastError();
    if (err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED)
      return Status::Busy(path, "another program of ours holds it");
    return WindowsError(path, err);
  }
  lock->reset(new NameLock(h));
  return Status::OK();
}

}  // namespace folder_ops
}  // namespace tovalmere
