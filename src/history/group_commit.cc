// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/group_commit.h"

#include <utility>

namespace tovalmere {

GroupCommit::~GroupCommit() {
  // A working file removes itself; a durable copy is removed here.
  for (const File& f : files_) {
    if (!f.working) fs_->Remove(f.path);
  }
}

void GroupCommit::Add(std::unique_ptr<WorkingFile> working,
                      const ReplaceOptions& options, Done done) {
  File f;
  bytes_ += working->file()->Size();
  f.target = working->target();
  f.working = std::move(working);
  f.options = options;
  f.done = std::move(done);
  files_.push_back(std::move(f));
}

void GroupCommit::AddDurable(const std::string& path, const std::string& target,
                             int64_t bytes, const ReplaceOptions& options,
                             Done done) {
  File f;
  bytes_ += bytes;
  f.path = path;
  f.target = target;
  f.options = options;
  f.done = std::move(done);
  files_.push_back(std::move(f));
}

bool GroupCommit::Holds(const std::string& target) const {
  for (const File& f : files_) {
    if (f.target == target) return true;
  }
  return false;
}

void GroupCommit::ForEach(
    const std::function<void(const std::string& target,
                             const ReplaceOptions& options)>& f) const {
  for (const File& file : files_) f(file.target, file.options);
}

void GroupCommit::Commit() {
  std::vector<File> files;
  files.swap(files_);
  bytes_ = 0;
  std::vector<Status> status(files.size());
  std::vector<std::vector<Backup>> made(files.size());
  std::vector<std::string> folders;
  // The working files' bytes, all at once (their writeback began when each
  // was finished); each is renamed only if its own sync went well.
  std::vector<RawFile*> raws;
  for (const File& f : files) {
    if (f.working && f.working->raw() != nullptr)
      raws.push_back(f.working->raw());
  }
  std::vector<Status> synced;
  fs_->SyncFiles(raws, &synced);
  size_t next_synced = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    File& f = files[i];
    ReplaceOptions options = f.options;
    options.unsynced = true;
    if (f.working) {
      status[i] = f.working->raw() != nullptr
                      ? f.working->CommitSynced(synced[next_synced++], options,
                                                &made[i])
                      : f.working->Commit(options, &made[i]);
      f.working.reset();
    } else {
      status[i] = ReplaceFile(fs_, f.path, f.target, options, &made[i]);
      if (!status[i].ok()) fs_->Remove(f.path);
    }
    if (!status[i].ok()) continue;
    const std::string folder = FolderOfPath(fs_, f.target);
    bool seen = false;
    for (const std::string& g : folders) seen = seen || g == folder;
    if (!seen) folders.push_back(folder);
  }
  // The renames have happened; as with a single replacement, a failed sync
  // of their folder is not reported.
  for (const std::string& folder : folders) (void)fs_->SyncFolder(folder);
  for (size_t i = 0; i < files.size(); ++i) files[i].done(status[i], made[i]);
}

}  // namespace tovalmere
