// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A batch of finished working files put in their places together. Each file
// written on its own pays a sync of its bytes, its rename and a sync of its
// folder before the next file is begun; a batch begins writing every file
// to the disk as it is finished (WorkingFile::Finish), and at Commit syncs
// and renames them one after the other, then syncs each folder once.
//
// A crash at any moment still leaves every target with its old or its new
// content: a working file is renamed only after its own bytes are durable,
// each rename is atomic, and a backup is durable before the rename that
// needs it (ReplaceFile makes it so). Until its folder is synced a rename
// may be undone by a crash, which leaves the old file in place.
//
// A batch is bounded in bytes (so that the new files never need much more
// free space than the largest of them) and in files (each holds an open
// descriptor until it is committed). It holds names and identities, never
// contents.
//
// Not thread safe.

#ifndef TOVALMERE_HISTORY_GROUP_COMMIT_H_
#define TOVALMERE_HISTORY_GROUP_COMMIT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/replacement.h"
#include "history/working_file.h"
#include "platform/file_system.h"

namespace tovalmere {

class GroupCommit {
 public:
  static constexpr int64_t kMaxBytes = int64_t{256} << 20;
  // At most; fewer where the file system says so (FilesToHoldOpen). Each
  // commit syncs the batch's folders, and in a folder of many thousands of
  // histories that sync writes a block for nearly every file renamed.
  static constexpr size_t kMaxFiles = 512;

  // Told, in the order of the files, how a file's commit went: the status
  // WorkingFile::Commit (or ReplaceFile) returned, and the backups made.
  using Done =
      std::function<void(const Status& s, const std::vector<Backup>& made)>;

  explicit GroupCommit(FileSystem* fs) : fs_(fs) {}
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;
  // Files still held are removed, their targets left as they are.
  ~GroupCommit();

  // Takes a working file that was finished (WorkingFile::Finish) without
  // failure, to be committed with options.
  void Add(std::unique_ptr<WorkingFile> working, const ReplaceOptions& options,
           Done done);
  // Takes a file already durable under path (a platform copy), to be put in
  // place of target by ReplaceFile with options, and removed should that
  // fail.
  void AddDurable(const std::string& path, const std::string& target,
                  int64_t bytes, const ReplaceOptions& options, Done done);

  bool empty() const { return files_.empty(); }
  // True when the batch has reached one of its bounds.
  bool full() const {
    return bytes_ >= kMaxBytes ||
           files_.size() >= std::min(kMaxFiles, fs_->FilesToHoldOpen());
  }
  // Whether a file for target is held.
  bool Holds(const std::string& target) const;
  // Calls f(target, options) for every file held, in order.
  void ForEach(
      const std::function<void(const std::string& target,
                               const ReplaceOptions& options)>& f) const;

  // Commits every file held, in order, syncs their folders, and then tells
  // each its Done. The batch is empty afterwards (a Done may add to it).
  void Commit();

 private:
  struct File {
    std::unique_ptr<WorkingFile> working;  // null for AddDurable
    std::string path;                      // AddDurable: the file to put
    std::string target;
    ReplaceOptions options;
    Done done;
  };

  FileSystem* const fs_;
  std::vector<File> files_;
  int64_t bytes_ = 0;
};

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_GROUP_COMMIT_H_
