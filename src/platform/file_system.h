// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The one door to the disk. Every file the library touches is opened, listed,
// copied, replaced or removed through a FileSystem; each platform has one
// implementation (file_posix.cc, file_win32.cc) and tests wrap it to inject
// faults (testing/fault_file_system.h). Paths are UTF-8 on Windows and the
// system's bytes on POSIX (path_names.h); folders passed in end with
// Separator().
//
// Thread safety: the library calls a FileSystem from one thread at a time.
// A RawFile is used by one caller only.

#ifndef TOVALMERE_PLATFORM_FILE_SYSTEM_H_
#define TOVALMERE_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "util/status.h"

namespace tovalmere {

// Held while a program puts a working file in place in a folder: other
// programs that use this library wait for it, so that the swap, the check
// of what was swapped out and its removal, each done by name, are not
// interleaved with theirs. Advisory: nothing else is kept from the folder.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  virtual ~FolderLock() = default;  // releases it
};

// This library's turn at changing one history, taken for the whole of a
// change (FileSystem::TakeTurn); deleting it ends the turn. A turn that
// holds nothing (the system has no such lock, or the file could not be
// opened for it) is still a turn: the change then relies on its checks.
class TurnLock {
 public:
  TurnLock() = default;
  TurnLock(const TurnLock&) = delete;
  TurnLock& operator=(const TurnLock&) = delete;
  virtual ~TurnLock() = default;
};

// What tells one file, and one content of it, from another: a file that
// another program wrote to, or put in place under the same name, has
// another identity. volume and index name the file itself (device and
// inode; on Windows the volume's serial number and the file index), the
// same for every name it has.
struct FileIdentity {
  uint64_t size = 0;
  int64_t mtime_ns = 0;  // last write, nanoseconds since the system's epoch
  uint64_t volume = 0;
  uint64_t index = 0;

  bool operator==(const FileIdentity& o) const {
    return size == o.size && mtime_ns == o.mtime_ns && volume == o.volume &&
           index == o.index;
  }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

// Taken on a history by programs of ours only: readers share it, the one
// change made in place has it alone. Advisory: nothing else is kept from
// the file, and where the system has no such lock it is no lock.
enum class FileLock { kShared, kExclusive };

// An open file as the operating system holds it: unbuffered, with one
// position. BufferedReader and BufferedWriter (buffered_file.h) are what the
// library reads and writes through.
class RawFile {
 public:
  RawFile() = default;
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;
  // Closes the file if Close() was not called; errors are then lost.
  virtual ~RawFile() = default;

  // Reads up to n bytes at the position into dst and sets *got to the count
  // read. *got < n happens only at the end of the file and is no error.
  virtual Status Read(char* dst, size_t n, size_t* got) = 0;
  // Writes all n bytes at the position; anything less is an error.
  virtual Status Write(const char* src, size_t n) = 0;
  // Moves the position to offset bytes from the start of the file.
  virtual Status Seek(uint64_t offset) = 0;
  virtual Status Size(uint64_t* size) = 0;
  // Cuts the file to size bytes (no longer than it is); the position is
  // left where it was.
  virtual Status Truncate(uint64_t size) = 0;
  // Makes everything written so far durable on the disk.
  virtual Status Sync() = 0;
  // The same for bytes written over bytes the file already had: of what
  // describes the file, only what reading them back needs is made durable
  // (not the last-write time), which can spare the file system's journal.
  virtual Status SyncData() { return Sync(); }
  // Waits for the lock and takes it, giving up one this file held; it goes
  // with the file's Close.
  virtual Status Lock(FileLock /*kind*/) { return Status::OK(); }
  // Begins writing what was written so far to the disk without waiting for
  // it, so that a later Sync of many files finds most of it done. Makes
  // nothing durable; Sync must still follow. The default does nothing.
  virtual Status StartSync() { return Status::OK(); }
  // The last-write time in local time, packed as an MS-DOS date word (high
  // 16 bits) and time word (low 16 bits). Fails where the system cannot give
  // such a value.
  virtual Status DosTime(int32_t* stamp) = 0;
  // The identity of the open file, as FileSystem::Identity gives it for
  // its path while the file is under it.
  virtual Status Identity(FileIdentity* id) = 0;
  // Gives the open file the permission bits of the file at like, less the
  // bits in deny, and its owner and group where the process may set them:
  // a file made from another (a working file that replaces a history, a
  // copy) is as private as that one. Set on the open file, never by name.
  // Nothing to do on Windows, whose files inherit their folder's access
  // rules.
  virtual Status SetModeLike(const std::string& /*like*/,
                             uint32_t /*deny*/ = 0) {
    return Status::OK();
  }
  // Releases the handle. Further calls fail.
  virtual Status Close() = 0;
};

enum class Access { kRead, kWrite, kReadWrite };
// What other programs may do with a file while it is open.
enum class Share { kNone, kRead, kWrite, kReadWrite };

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // '\\' on Windows, '/' on POSIX.
  virtual char Separator() const = 0;

  // Opens the existing regular file at path. Fails, without blocking, for a
  // missing file, a folder, a FIFO or a device, and for a file that refuses
  // the access asked for: a read-only file cannot be opened for writing, also
  // when the process runs with administrator rights.
  virtual Status OpenExisting(const std::string& path, Access access,
                              Share share, std::unique_ptr<RawFile>* file) = 0;

  // Creates path as a new, empty file for reading and writing, never
  // opening what is under the name: a symbolic link (or reparse point)
  // there is removed as a name, never followed; a regular file is removed
  // and the file made anew. A read-only file, a folder or anything else
  // under the name stays, and the call fails. The file is the
  // caller's working file while it is open: a Create of the same name by
  // another program meanwhile fails with Status::Busy and leaves it alone
  // (an advisory lock on POSIX, no write sharing on Windows).
  virtual Status Create(const std::string& path,
                        std::unique_ptr<RawFile>* file) = 0;

  // Takes the folder's lock, waiting for another program that holds it.
  // Where the system has none (or it cannot be had: a folder that cannot
  // be opened), returns a lock that holds nothing: the library then relies
  // on its checks alone.
  virtual std::unique_ptr<FolderLock> LockFolder(const std::string& folder) = 0;

  // Waits up to wait_ms for this library's turn at changing the history at
  // path and takes it: another program of ours changing it meanwhile is
  // waited for, and whoever waited longest goes next. The turn belongs to
  // the history under that name even when the name is given a new file by a
  // rename. Fails with Status::Busy when the wait runs out. A name with no
  // regular file that can be opened for writing gets a turn that holds
  // nothing, as does a system without the lock (the default).
  virtual Status TakeTurn(const std::string& path, int wait_ms,
                          std::unique_ptr<TurnLock>* turn) {
    (void)path;
    (void)wait_ms;
    turn->reset(new TurnLock);
    return Status::OK();
  }

  // Whether an open file may be put in place by Replace or Exchange (POSIX
  // yes: a working file stays open, and so its own, until it has replaced
  // its history; Windows no).
  virtual bool ReplacesOpenFiles() const = 0;

  // Whether its calls may come from several threads at once, each thread on
  // files of its own. A file system that counts or records its steps says
  // no, and an operation then takes its steps one at a time, in order.
  virtual bool ThreadSafe() const { return false; }

  // How many files an operation may hold open at once, beyond a few of its
  // own, without running the process out of descriptors.
  virtual size_t FilesToHoldOpen() const { return 128; }

  // The name a history at path is worked on under: path itself, or, when
  // path is a symbolic link (a reparse point on Windows), the name the link
  // leads to in the end. A change then makes its working files, backups
  // and locks beside that file, and the link stays a link. A missing path is
  // itself (a history yet to begin); a link that leads to no file fails with
  // Status::NotFound, so that nothing is ever made through it. The default,
  // for a layer without links, is path itself.
  virtual Status Resolve(const std::string& path, std::string* resolved) {
    *resolved = path;
    return Status::OK();
  }

  // True when an entry, file or folder, exists under path.
  virtual bool Exists(const std::string& path) = 0;

  // Lists the names of the entries of folder (which ends with Separator()),
  // "." and ".." included, in the order the system delivers them. Windows on
  // NTFS delivers them sorted by name with ASCII letters compared as upper
  // case; the POSIX layer sorts them the same way ("." and ".." first, ties
  // broken by the bytes) so that reports do not depend on hash order. Fails
  // when the folder is missing or cannot be read.
  virtual Status List(const std::string& folder,
                      std::vector<std::string>* names) = 0;

  // Copies the file from to a new file to, made as Create makes it (what is
  // under the name is cleared or, read-only or a folder, stays and fails
  // the copy); the copy keeps the permission bits and last-write time of
  // from. A failed copy removes only a file it made.
  virtual Status Copy(const std::string& from, const std::string& to) = 0;

  // Puts the file from in the place of to in one atomic step: under the
  // name to there is always either the old or the new file. On failure both
  // files are as they were.
  virtual Status Replace(const std::string& from, const std::string& to) = 0;

  virtual Status Remove(const std::string& path) = 0;

  // Removes a working file that a stopped run left under path, as Create
  // would clear the name: a link as a name, a plain file that may be
  // written and that no program of ours is writing. A read-only file, a
  // folder or anything else stays. No entry is no failure.
  virtual Status ClearStale(const std::string& path) {
    return Exists(path) ? Remove(path) : Status::OK();
  }

  // The identity of the file now under path.
  virtual Status Identity(const std::string& path, FileIdentity* id) = 0;

  // Swaps the files under a and b in one atomic step, both of which exist,
  // and makes the swap durable: no program sees a moment with either name
  // missing. Fails with Status::NotSupported where the system or the
  // volume cannot (Windows), changing nothing.
  virtual Status Exchange(const std::string& a, const std::string& b) = 0;
  // Whether Exchange is there to try (POSIX; a volume may still refuse it).
  virtual bool SwapsFiles() const = 0;

  // Puts the file from under the name to, which must be free: fails,
  // changing nothing, when an entry to exists, also one made a moment
  // before. The new name is durable when this returns.
  virtual Status MoveNew(const std::string& from, const std::string& to) = 0;

  // Replace, Exchange and MoveNew, except that the name change need not be
  // durable when they return: SyncFolder of the folder makes it so. A
  // caller that puts many files in place in one folder syncs it once. The
  // name change itself is as atomic as with the plain calls. The defaults
  // are the plain calls, which sync.
  virtual Status ReplaceUnsynced(const std::string& from,
                                 const std::string& to) {
    return Replace(from, to);
  }
  virtual Status ExchangeUnsynced(const std::string& a, const std::string& b) {
    return Exchange(a, b);
  }
  virtual Status MoveNewUnsynced(const std::string& from,
                                 const std::string& to) {
    return MoveNew(from, to);
  }
  // Makes the bytes of every file in files durable, as Sync of each would,
  // and sets (*status)[i] to how that went for files[i]. Syncs each in
  // turn: their writing was begun as each was finished (StartSync), so the
  // waits overlap. A sync of the whole file system would be quicker, but
  // would wait for every other program's writes too.
  virtual void SyncFiles(const std::vector<RawFile*>& files,
                         std::vector<Status>* status) {
    status->clear();
    for (RawFile* f : files) status->push_back(f->Sync());
  }

  // Makes every name change made in folder so far durable. The default does
  // nothing, for a layer whose name changes are durable when made.
  virtual Status SyncFolder(const std::string& /*folder*/) {
    return Status::OK();
  }

  // Makes backup a second name of the existing file path, so that its
  // content stays reachable when a replacement takes path: a hard link, or
  // where the volume has none a copy with the same bytes, permission bits
  // and last-write time. Either way backup is on the disk when this
  // returns. Fails, changing nothing, when an entry backup exists.
  virtual Status KeepAs(const std::string& path, const std::string& backup) = 0;
  // KeepAs, except that a second name need not be durable when this
  // returns: SyncFolder of backup's folder makes it so. A copy made in its
  // place is still on the disk. The default is KeepAs.
  virtual Status KeepAsUnsynced(const std::string& path,
                                const std::string& backup) {
    return KeepAs(path, backup);
  }

  // Folders, for a program that writes a tree of files beside its place
  // and puts it there whole (an export). Paths name the folder itself, with
  // no separator at the end. The defaults fail with Status::NotSupported.

  // Makes the folder path, whose parent must exist; fails with
  // Status::Exists when an entry of that name is there. Durable once
  // SyncFolder of the parent.
  virtual Status MakeFolder(const std::string& path) {
    return Status::NotSupported(path, "no folders here");
  }
  // True when path is a folder (a link to one is not).
  virtual bool IsFolder(const std::string& /*path*/) { return false; }
  // Gives the folder from the free name to in one atomic step; fails,
  // changing nothing, when an entry to exists. Durable once SyncFolder of
  // to's parent.
  virtual Status RenameFolder(const std::string& from, const std::string& to) {
    return Status::NotSupported(from + " -> " + to, "no folders here");
  }
  // Swaps the folders a and b in one atomic step, as Exchange does files;
  // Status::NotSupported where the system cannot (Windows), changing
  // nothing. Durable once SyncFolder of their parent.
  virtual Status ExchangeFolders(const std::string& a, const std::string& b) {
    return Status::NotSupported(a + " <-> " + b, "no folders here");
  }
  // Removes the folder path and all it holds; a link in it is removed, never
  // followed. A missing path is no error.
  virtual Status RemoveTree(const std::string& path) {
    return Status::NotSupported(path, "no folders here");
  }
  // Makes the bytes of the closed file at path durable on the disk.
  virtual Status SyncFile(const std::string& path) {
    std::unique_ptr<RawFile> file;
    Status s = OpenExisting(path, Access::kReadWrite, Share::kRead, &file);
    if (s.ok()) s = file->Sync();
    if (s.ok()) s = file->Close();
    return s;
  }
  // Asks the system to begin writing the closed file at path to the disk,
  // so that a later SyncFile mostly waits for writes under way. Only a
  // hint; the default does nothing.
  virtual void StartSyncFile(const std::string& /*path*/) {}

  // Takes, without waiting, a lock that programs of ours hold on the name
  // path while they make what goes under it: Status::Busy when another
  // program holds it. The lock is a file of that name, removed when the
  // lock is released and harmless when a crash leaves it. The default
  // holds nothing, for a layer with one program only.
  virtual Status LockName(const std::string& path,
                          std::unique_ptr<FolderLock>* lock) {
    (void)path;
    lock->reset(new FolderLock);
    return Status::OK();
  }
};

// The platform's file system. Never deleted.
FileSystem* DefaultFileSystem();

}  // namespace tovalmere

#endif  // TOVALMERE_PLATFORM_FILE_SYSTEM_H_
