// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A FileSystem in memory that keeps apart what has reached the disk and what
// is still only in the system's caches, so that a test can cut the power at
// any step of an operation and then look at every state the disk may show
// (crash_states.h). It behaves as the platform layers do where the library
// relies on them: names listed in the order NTFS gives, read-only files that
// refuse writing, stamps from a clock the test sets.
//
// What reaches the disk when, per flavour:
//
//   kPosix (file_posix.cc on a file system that honours fsync):
//   - a file's bytes on RawFile::Sync of that file;
//   - a name made or dropped (Create of a new file, Copy to a new name,
//     Replace, Remove) when its folder is synced, and with it every earlier
//     change that touched the same names;
//   - Replace is rename(2), then an fsync of the target's folder: two steps;
//   - Copy makes or empties the target, writes it and fsyncs it (not its
//     folder): three steps.
//
//   kWindows (file_win32.cc on NTFS):
//   - a file's bytes on RawFile::Sync (FlushFileBuffers);
//   - name changes go into a journal in order; a cut keeps a prefix of it;
//   - Replace is MoveFileExA with MOVEFILE_WRITE_THROUGH: one step that
//     makes the journal durable up to and including the move, but not the
//     moved file's bytes;
//   - Copy is CopyFileA, which makes or empties the target and writes it,
//     then a flush of the copy: three steps;
//   - a file that is open or read-only cannot be replaced or removed.
//   KeepAs is a hard link in both: kPosix syncs its folder (two steps),
//   kWindows puts it in the journal (one step).
//   Sync is taken to make only the file's bytes durable, not its name: the
//   least NTFS promises.
//
// The flavours copy what the two platform layers do today; when one of them
// changes (a Copy that comes to flush its copy, say), its flavour here must
// follow.
//
// A step is a call that changes something: Create, Write, Truncate, Sync,
// Remove and the parts of Copy and Replace above. CutPowerAt(n) lets the (n-1) steps
// before the nth happen; the nth does not, and from then on every call
// fails. Folders a test loads are durable; folders made, renamed or
// removed through the file system are name changes as above. Names are
// compared as bytes in both flavours.
//
// Not thread safe.

#ifndef TOVALMERE_TESTING_MEM_FILE_SYSTEM_H_
#define TOVALMERE_TESTING_MEM_FILE_SYSTEM_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "testing/crash_states.h"
#include "testing/disk_image.h"

namespace tovalmere {
namespace test {

enum class Durability { kPosix, kWindows };

const char* DurabilityName(Durability d);

class MemFileSystem final : public FileSystem {
 public:
  // Separator() is '/' for kPosix and '\\' for kWindows.
  explicit MemFileSystem(Durability durability);

  Durability durability() const { return durability_; }

  // Replaces everything with image, all of it durable (its separator must
  // be this one's), and restarts the step count with no cut set.
  void Load(const DiskImage& image);
  // What a reader sees now, cached bytes included.
  DiskImage Live() const;

  // The last-write stamp (a packed DOS date and time) that writes give.
  void SetClock(int32_t dos_time) { clock_ = dos_time; }

  // Cuts the power at the nth step from now (counted from 1); 0: never.
  // Restarts the step count and the log.
  void CutPowerAt(int n);
  bool power_lost() const { return lost_; }
  // Steps taken since Load or CutPowerAt.
  int steps() const { return steps_; }
  // One line per step, "3 sync /a/123.tmp".
  const std::vector<std::string>& log() const { return log_; }

  // The bytes each Replace put under its target's name, in order.
  const std::vector<std::pair<std::string, std::string>>& placed() const {
    return placed_;
  }

  // Every state the disk may show should the power go now (at most limit;
  // see CrashImages).
  std::vector<DiskImage> CrashImages(size_t limit) const;

  // FileSystem:
  char Separator() const override;
  Status OpenExisting(const std::string& path, Access access, Share share,
                      std::unique_ptr<RawFile>* file) override;
  Status Create(const std::string& path,
                std::unique_ptr<RawFile>* file) override;
  bool Exists(const std::string& path) override;
  // kPosix yes; kWindows no, as Replace refuses open files there.
  bool ReplacesOpenFiles() const override {
    return durability_ == Durability::kPosix;
  }
  bool SwapsFiles() const override { return durability_ == Durability::kPosix; }
  // One program only: nothing to wait for.
  std::unique_ptr<FolderLock> LockFolder(const std::string&) override {
    return std::unique_ptr<FolderLock>(new FolderLock);
  }
  Status List(const std::string& folder,
              std::vector<std::string>* names) override;
  Status Copy(const std::string& from, const std::string& to) override;
  Status Replace(const std::string& from, const std::string& to) override;
  Status Remove(const std::string& path) override;
  Status Identity(const std::string& path, FileIdentity* id) override;
  // kPosix: renameat2's swap, then the folder sync (two steps); kWindows
  // has none.
  Status Exchange(const std::string& a, const std::string& b) override;
  // A rename onto a free name: kPosix with its folder sync (two steps),
  // kWindows a write-through move (one).
  Status MoveNew(const std::string& from, const std::string& to) override;
  // The same without their folder sync (one step each in kPosix; kWindows
  // has none to leave out). SyncFolder is that sync, a step of its own.
  Status ReplaceUnsynced(const std::string& from,
                         const std::string& to) override;
  Status ExchangeUnsynced(const std::string& a, const std::string& b) override;
  Status MoveNewUnsynced(const std::string& from,
                         const std::string& to) override;
  Status SyncFolder(const std::string& folder) override;
  // A second name: a link made durable with its folder (kPosix), or a
  // journal entry (kWindows, CreateHardLinkA), one step.
  Status KeepAs(const std::string& path, const std::string& backup) override;
  // Folders are names as files are: made, renamed and removed by name
  // changes that reach the disk as a file's do (a cut may undo them).
  // MakeFolder is one step; RenameFolder one (kWindows: write-through, as
  // MoveFileExA; kPosix: durable with SyncFolder of its folder);
  // ExchangeFolders one (kPosix only); RemoveTree one step per entry.
  Status MakeFolder(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  Status RenameFolder(const std::string& from, const std::string& to) override;
  Status ExchangeFolders(const std::string& a, const std::string& b) override;
  Status RemoveTree(const std::string& path) override;
  Status SyncFile(const std::string& path) override;

 private:
  class File;
  friend class File;

  // Counts a step; false (and the power goes) when it is the one to cut,
  // or the power is gone.
  bool Step(const std::string& what);
  Status Lost(const std::string& path) const;
  // The node under path, or kNoNode.
  int Find(const std::string& path) const;
  bool FolderExists(const std::string& folder) const;
  int NewNode();
  void Rename(const std::string& what,
              std::vector<std::pair<std::string, int>> names);
  // Makes durable every pending change of names in folder, with the
  // earlier ones they need.
  void MakeFolderDurable(const std::string& folder);
  // Whether a name change leaves its folder sync to SyncFolder.
  bool unsynced_ = false;
  // Makes durable the first n pending changes.
  void CommitJournal(size_t n);
  void Touch(FileNode* node) {
    node->dos_time = clock_;
    ++node->version;
    ++node->unsynced_changes;
  }
  FileIdentity IdentityOf(int id) const;
  // The name changes that move the folder from, and all it holds, to to.
  std::vector<std::pair<std::string, int>> Moved(const std::string& from,
                                                 const std::string& to) const;

  const Durability durability_;
  DiskState disk_;
  std::map<std::string, int> live_;  // names as readers see them
  std::map<int, int> open_;          // handles open, by node
  int32_t clock_;
  int cut_at_ = 0;
  int steps_ = 0;
  bool lost_ = false;
  std::vector<std::string> log_;
  std::vector<std::pair<std::string, std::string>> placed_;
};

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_MEM_FILE_SYSTEM_H_
