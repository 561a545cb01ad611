// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/staged_folder.h"

#include <filesystem>
#include <system_error>

#include "cli/console.h"
#include "export/output_folder.h"
#include "export/sync_files.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace fsys = std::filesystem;

namespace {

fsys::path PathOf(const std::string& utf8) { return fsys::u8path(utf8); }

Status Failure(const std::string& what, const std::error_code& ec) {
  return Status::IOError(what, ec.message());
}

// Why folder (UTF-8) may not be replaced by an export in format; empty
// when it may, as an earlier export of that format.
std::string KeptBecause(FileSystem* fs, const std::string& folder,
                        const std::string& format) {
  std::string theirs;
  if (!ExportFormatOf(fs, NativePath(folder) + fs->Separator(), &theirs)) {
    return "exists and is no export of this tool";
  }
  if (theirs != format)
    return "holds an export of another format (" + theirs + ")";
  return std::string();
}

// Clears away a leftover of an interrupted run, but only one of ours.
Status ClearLeftover(FileSystem* fs, const std::string& folder,
                     const std::string& format) {
  std::error_code ec;
  if (!fsys::exists(PathOf(folder), ec)) return Status::OK();
  const std::string why = KeptBecause(fs, folder, format);
  if (!why.empty()) return Status::Invalid(folder, why + "; move it away");
  fsys::remove_all(PathOf(folder), ec);
  return ec ? Failure(folder, ec) : Status::OK();
}

}  // namespace

StagedFolder::StagedFolder(FileSystem* fs, const std::string& final_path,
                           const std::string& format)
    : fs_(fs), format_(format), final_(final_path) {
  while (final_.size() > 1 && (final_.back() == '/' || final_.back() == '\\'))
    final_.pop_back();
  working_ = final_ + ".tmp";
}

StagedFolder::~StagedFolder() {
  if (open_ && !committed_) Abandon();
}

Status StagedFolder::Open() {
  std::error_code ec;
  if (fsys::exists(PathOf(final_), ec)) {
    const std::string why = KeptBecause(fs_, final_, format_);
    if (!why.empty())
      return Status::Invalid(final_,
                             why + "; left as it is: choose another name");
  }
  Status s = ClearLeftover(fs_, working_, format_);
  if (!s.ok()) return s;
  // Missing folders above it are made too, as people expect of an output.
  if (!fsys::create_directories(PathOf(working_), ec) || ec) {
    return Failure(working_,
                   ec ? ec : std::make_error_code(std::errc::file_exists));
  }
  open_ = true;
  return WriteFile(kExportMarkerName, ExportMarkerText(format_));
}

Status StagedFolder::MakeFolder(const std::string& relative) {
  std::error_code ec;
  fsys::create_directories(PathOf(working_ + "/" + relative), ec);
  return ec ? Failure(working_ + "/" + relative, ec) : Status::OK();
}

Status StagedFolder::WriteFile(const std::string& relative,
                               const std::string& bytes) {
  std::string path = NativePath(working_ + "/" + relative);
  BufferedWriter file;
  Status s = BufferedWriter::Create(fs_, path, &file);
  if (!s.ok()) return s;
  file.Append(bytes.data(), bytes.size());
  s = file.Close();
  if (!s.ok()) return s;
  // Made durable all together before Commit (sync_files.h); the disk can
  // start on it now.
  StartWriteback(path);
  MutexLock l(mu_);
  written_.push_back(std::move(path));
  return s;
}

Status StagedFolder::Commit() {
  // Flushed in the order they were written, which is how the disk got them.
  Status synced = SyncFiles(fs_, NativePath(working_), written_);
  if (!synced.ok()) return synced;
  std::error_code ec;
  const std::string old = final_ + ".old";
  const bool replacing = fsys::exists(PathOf(final_), ec);
  if (replacing) {
    Status s = ClearLeftover(fs_, old, format_);
    if (!s.ok()) return s;
    fsys::rename(PathOf(final_), PathOf(old), ec);
    if (ec) return Failure(final_, ec);
  }
  fsys::rename(PathOf(working_), PathOf(final_), ec);
  if (ec) {
    std::error_code back;
    if (replacing) fsys::rename(PathOf(old), PathOf(final_), back);
    return Failure(working_, ec);
  }
  committed_ = true;
  // The earlier export is no longer needed; one left behind is cleared by
  // the next run.
  if (replacing) fsys::remove_all(PathOf(old), ec);
  return Status::OK();
}

void StagedFolder::Abandon() {
  std::error_code ec;
  if (open_ && !committed_) fsys::remove_all(PathOf(working_), ec);
  open_ = false;
}

}  // namespace tovalmere
