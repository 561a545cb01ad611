// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A working file beside a history file. An operation that changes an
// existing history never writes it in place: it writes the new content into
// target + suffix (".tmp", ".ttt"), and only when every write succeeded and
// the bytes are on the disk does the working file take the history's name,
// in one atomic step. Under its own name a history therefore always holds its
// complete old or its complete new content, whatever fails and whenever the
// process dies.
//
// Not thread safe.

#ifndef TOVALMERE_HISTORY_WORKING_FILE_H_
#define TOVALMERE_HISTORY_WORKING_FILE_H_

#include <string>
#include <vector>

#include "history/replacement.h"
#include "platform/buffered_file.h"
#include "platform/file_system.h"

namespace tovalmere {

class WorkingFile {
 public:
  // How long Create waits for another program's working file of the same
  // name, a step at a time.
  static constexpr int kBusyWaitMs = 5;
  static constexpr int kMaxBusyWaitMs = 30000;

  WorkingFile(FileSystem* fs, const std::string& target, const char* suffix)
      : fs_(fs), target_(target), path_(target + suffix) {}
  WorkingFile(const WorkingFile&) = delete;
  WorkingFile& operator=(const WorkingFile&) = delete;
  // Removes the working file unless it was committed or kept.
  ~WorkingFile() { Discard(); }

  // Creates the working file empty, replacing a left-over one.
  Status Create();

  BufferedWriter* file() { return &file_; }
  const std::string& path() const { return path_; }
  const std::string& target() const { return target_; }

  // Flushes the working file to the disk, closes it and puts it in the
  // target's place as ReplaceFile (replacement.h) does, with options. On
  // any failure the working file is removed and the target is as it was.
  // The caller must have closed the target, and must call this only when
  // everything it read from its inputs was read without failure. A backup
  // made is appended to *made when given.
  Status Commit(const ReplaceOptions& options = ReplaceOptions(),
                std::vector<Backup>* made = nullptr);
  // The same for a finished working file whose bytes were synced with
  // others' (FileSystem::SyncFiles, synced the status that gave): it is not
  // synced again, and fails with synced when that is no success.
  Status CommitSynced(const Status& synced, const ReplaceOptions& options,
                      std::vector<Backup>* made);
  // The open working file (null before Create and after Commit).
  RawFile* raw() const { return file_.raw(); }

  // Writes the working file out and begins writing it to the disk, without
  // waiting: for a group commit (group_commit.h), which calls Commit later
  // and finds the bytes mostly on the disk by then. Nothing may be appended
  // afterwards. Returns the file's status.
  Status Finish();

  // Closes the working file and leaves it on disk as it is.
  void Keep();

  // Closes and removes the working file.
  void Discard();

 private:
  // Commit, with the working file synced already when synced is given.
  Status Put(const Status* synced, const ReplaceOptions& options,
             std::vector<Backup>* made);

  FileSystem* fs_;
  std::string target_;
  std::string path_;
  BufferedWriter file_;
  bool created_ = false;
};

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_WORKING_FILE_H_
