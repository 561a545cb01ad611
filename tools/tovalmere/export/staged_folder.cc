// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/staged_folder.h"

#include "cli/console.h"
#include "export/output_folder.h"
#include "export/sync_files.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace {

bool IsSeparator(const FileSystem* fs, char c) {
  return c == '/' || c == fs->Separator();
}

// The folder that holds path, without its separator ("" for a bare name).
std::string ParentOf(const FileSystem* fs, const std::string& path) {
  size_t at = path.size();
  while (at > 0 && !IsSeparator(fs, path[at - 1])) --at;
  if (at == 0) return ".";
  return at == 1 ? path.substr(0, 1) : path.substr(0, at - 1);
}

// Makes path and the missing folders above it, as people expect of an
// output.
Status MakeFolders(FileSystem* fs, const std::string& path) {
  if (path.empty() || fs->IsFolder(path)) return Status::OK();
  const std::string parent = ParentOf(fs, path);
  if (!parent.empty() && parent != path) {
    Status s = MakeFolders(fs, parent);
    if (!s.ok()) return s;
  }
  Status s = fs->MakeFolder(path);
  return s.IsExists() && fs->IsFolder(path) ? Status::OK() : s;
}

bool IsEmptyFolder(FileSystem* fs, const std::string& folder) {
  std::vector<std::string> names;
  if (!fs->List(folder + fs->Separator(), &names).ok()) return false;
  for (const std::string& n : names) {
    if (n != "." && n != "..") return false;
  }
  return true;
}

// Why folder (the file layer's form) may not be replaced by an export in
// format; empty when it may: an empty folder, or an earlier export of that
// format.
std::string KeptBecause(FileSystem* fs, const std::string& folder,
                        const std::string& format) {
  std::string theirs;
  if (!ExportFormatOf(fs, folder + fs->Separator(), &theirs)) {
    if (IsEmptyFolder(fs, folder)) return std::string();
    return "exists and is no export of this tool";
  }
  if (theirs != format)
    return "holds an export of another format (" + theirs + ")";
  return std::string();
}

// Removes a folder of ours. The marker goes last, once the removal of
// everything else is durable: a crash meanwhile leaves a folder still
// known as ours, or an empty one.
Status RemoveOurs(FileSystem* fs, const std::string& folder) {
  std::vector<std::string> names;
  Status s = fs->List(folder + fs->Separator(), &names);
  if (!s.ok()) return s;
  for (const std::string& name : names) {
    if (name == "." || name == ".." || name == kExportMarkerName) continue;
    s = fs->RemoveTree(folder + fs->Separator() + name);
    if (!s.ok()) return s;
  }
  s = fs->SyncFolder(folder + fs->Separator());
  if (!s.ok()) return s;
  return fs->RemoveTree(folder);
}

// Clears away a leftover of an interrupted run, but only one of ours: its
// marker may have been cut short.
Status ClearLeftover(FileSystem* fs, const std::string& folder,
                     const std::string& format) {
  if (!fs->Exists(folder)) return Status::OK();
  const std::string why =
      MarkerBegunFor(fs, folder + fs->Separator(), format)
          ? std::string()
          : KeptBecause(fs, folder, format);
  if (!why.empty()) return Status::Invalid(folder, why + "; move it away");
  return RemoveOurs(fs, folder);
}

}  // namespace

StagedFolder::StagedFolder(FileSystem* fs, const std::string& final_path,
                           const std::string& format, bool carry_over)
    : fs_(fs), format_(format), carry_over_(carry_over), final_(final_path) {
  while (final_.size() > 1 && (final_.back() == '/' || final_.back() == '\\'))
    final_.pop_back();
  native_ = NativePath(final_);
  working_ = native_ + ".tmp";
}

StagedFolder::~StagedFolder() {
  if (open_ && !committed_) Abandon();
}

std::string StagedFolder::working_folder() const {
  return working_ + fs_->Separator();
}

Status StagedFolder::Open() {
  Status s = MakeFolders(fs_, ParentOf(fs_, native_));
  if (!s.ok()) return s;
  s = LockExport(fs_, final_, &lock_);
  if (!s.ok()) return s;
  const std::string old = native_ + ".old";
  // A replacement cut off between its two renames: the earlier export
  // takes its name again.
  if (!fs_->Exists(native_) && fs_->IsFolder(old) &&
      KeptBecause(fs_, old, format_).empty()) {
    s = fs_->RenameFolder(old, native_);
    if (s.ok()) s = fs_->SyncFolder(ParentOf(fs_, native_) + fs_->Separator());
    if (!s.ok()) return s;
  }
  if (fs_->Exists(native_)) {
    const std::string why = KeptBecause(fs_, native_, format_);
    if (!why.empty())
      return Status::Invalid(final_,
                             why + "; left as it is: choose another name");
    s = ClearLeftover(fs_, old, format_);
    if (!s.ok()) return s;
  }
  s = ClearLeftover(fs_, working_, format_);
  if (!s.ok()) return s;
  s = fs_->MakeFolder(working_);
  if (!s.ok()) return s;
  open_ = true;
  folders_.push_back(working_folder());
  // The marker is durable before anything else is written there, so that
  // whatever a crash leaves in the working folder is known as ours.
  const std::string marker = working_folder() + kExportMarkerName;
  BufferedWriter file;
  s = BufferedWriter::Create(fs_, marker, &file);
  if (!s.ok()) return s;
  const std::string text = ExportMarkerText(format_);
  file.Append(text.data(), text.size());
  s = file.Close();
  if (s.ok()) s = fs_->SyncFile(marker);
  if (s.ok()) s = fs_->SyncFolder(working_folder());
  if (s.ok()) Written(kExportMarkerName);
  return s;
}

Status StagedFolder::MakeFolder(const std::string& relative) {
  std::string path = working_;
  for (char c : "/" + relative) path += c == '/' ? fs_->Separator() : c;
  Status s = fs_->MakeFolder(path);
  if (s.ok()) folders_.push_back(path + fs_->Separator());
  return s;
}

Status StagedFolder::WriteFile(const std::string& relative,
                               const std::string& bytes) {
  std::string path = working_;
  for (char c : "/" + relative) path += c == '/' ? fs_->Separator() : c;
  BufferedWriter file;
  Status s = BufferedWriter::Create(fs_, path, &file);
  if (!s.ok()) return s;
  file.Append(bytes.data(), bytes.size());
  s = file.Close();
  if (!s.ok()) return s;
  // Made durable all together before Commit (sync_files.h); the disk can
  // start on it now.
  fs_->StartSyncFile(path);
  std::lock_guard<std::mutex> l(mu_);
  written_.push_back(std::move(path));
  named_.insert(relative);
  return s;
}

Status StagedFolder::WriteFileUnlessSame(const std::string& relative,
                                         const std::string& bytes) {
  std::string from = native_;
  for (char c : "/" + relative) from += c == '/' ? fs_->Separator() : c;
  std::unique_ptr<RawFile> file;
  uint64_t size = 0;
  bool same = false;
  if (fs_->OpenExisting(from, Access::kRead, Share::kRead, &file).ok()) {
    if (file->Size(&size).ok() && size == bytes.size()) {
      std::string held(bytes.size(), '\0');
      size_t at = 0, got = 0;
      Status s;
      while (at < held.size() &&
             (s = file->Read(&held[at], held.size() - at, &got)).ok() &&
             got > 0) {
        at += got;
      }
      same = s.ok() && at == held.size() && held == bytes;
    }
    (void)file->Close();
  }
  if (same && KeepFromFinal(relative).ok()) return Status::OK();
  return WriteFile(relative, bytes);
}

std::string StagedFolder::final_folder() const {
  return native_ + fs_->Separator();
}

Status StagedFolder::KeepFromFinal(const std::string& relative) {
  std::string from = native_, to = working_;
  for (char c : "/" + relative) {
    from += c == '/' ? fs_->Separator() : c;
    to += c == '/' ? fs_->Separator() : c;
  }
  Status s = fs_->KeepAsUnsynced(from, to);
  if (s.ok()) Written(relative);
  return s;
}

void StagedFolder::Written(const std::string& name) {
  std::lock_guard<std::mutex> l(mu_);
  named_.insert(name);
}

Status StagedFolder::CarryOver() {
  std::vector<std::string> names;
  if (!fs_->IsFolder(native_) ||
      !fs_->List(native_ + fs_->Separator(), &names).ok()) {
    return Status::OK();
  }
  const std::string from = native_ + fs_->Separator();
  for (const std::string& name : names) {
    if (name == "." || name == ".." || named_.count(name) ||
        (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) ||
        fs_->IsFolder(from + name)) {
      continue;
    }
    // A second name of the same file where the volume has them, durable
    // when made.
    Status s = fs_->KeepAs(from + name, working_folder() + name);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status StagedFolder::Commit() {
  Status s = carry_over_ ? CarryOver() : Status::OK();
  // Flushed in the order they were written, which is how the disk got them.
  if (s.ok()) s = SyncFiles(fs_, written_, folders_);
  if (!s.ok()) return s;
  const std::string parent = ParentOf(fs_, native_) + fs_->Separator();
  const std::string old = native_ + ".old";
  const bool replacing = fs_->Exists(native_);
  if (replacing) {
    // One step where the system has it: the earlier export is then under
    // the working name, and is cleared away below.
    s = fs_->ExchangeFolders(working_, native_);
    if (s.ok()) {
      committed_ = true;
      (void)fs_->SyncFolder(parent);
      (void)RemoveOurs(fs_, working_);
      lock_.reset();
      return Status::OK();
    }
    if (!s.IsNotSupported()) return s;
    s = ClearLeftover(fs_, old, format_);
    if (s.ok()) s = fs_->RenameFolder(native_, old);
    if (!s.ok()) return s;
  }
  s = fs_->RenameFolder(working_, native_);
  if (!s.ok()) {
    if (replacing) (void)fs_->RenameFolder(old, native_);
    return s;
  }
  committed_ = true;
  (void)fs_->SyncFolder(parent);
  // The earlier export is no longer needed; one left behind is cleared by
  // the next run.
  if (replacing) (void)RemoveOurs(fs_, old);
  lock_.reset();
  return Status::OK();
}

void StagedFolder::Abandon() {
  if (open_ && !committed_) (void)RemoveOurs(fs_, working_);
  open_ = false;
  lock_.reset();
}

}  // namespace tovalmere
