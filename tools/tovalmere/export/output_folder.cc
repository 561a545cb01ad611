// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/output_folder.h"

#include <filesystem>
#include <system_error>

#include "console.h"
#include "export/sync_files.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace fsys = std::filesystem;

namespace {

fsys::path PathOf(const std::string& utf8) { return fsys::u8path(utf8); }

Status Failure(const std::string& what, const std::error_code& ec) {
  return Status::IOError(what, ec.message());
}

bool IsEarlierExport(const std::string& folder) {
  std::error_code ec;
  return fsys::is_regular_file(PathOf(folder + "/" + OutputFolder::kMarkerName), ec);
}

// Clears away a leftover of an interrupted run, but only one of ours.
Status ClearLeftover(const std::string& folder) {
  std::error_code ec;
  if (!fsys::exists(PathOf(folder), ec)) return Status::OK();
  if (!IsEarlierExport(folder)) {
    return Status::Invalid(folder, "exists and is no export of this tool; move it away");
  }
  fsys::remove_all(PathOf(folder), ec);
  return ec ? Failure(folder, ec) : Status::OK();
}

}  // namespace

OutputFolder::OutputFolder(FileSystem* fs, const std::string& final_path)
    : fs_(fs), final_(final_path) {
  while (final_.size() > 1 && (final_.back() == '/' || final_.back() == '\\')) final_.pop_back();
  working_ = final_ + ".tmp";
}

OutputFolder::~OutputFolder() {
  if (open_ && !committed_) Abandon();
}

Status OutputFolder::Open() {
  std::error_code ec;
  if (fsys::exists(PathOf(final_), ec) && !IsEarlierExport(final_)) {
    return Status::Invalid(final_, "exists and is no export of this tool; choose another name");
  }
  Status s = ClearLeftover(working_);
  if (!s.ok()) return s;
  // Missing folders above it are made too, as people expect of an output.
  if (!fsys::create_directories(PathOf(working_), ec) || ec) {
    return Failure(working_, ec ? ec : std::make_error_code(std::errc::file_exists));
  }
  open_ = true;
  return WriteFile(kMarkerName, "An export of tovalmere; a later export replaces it.\n");
}

Status OutputFolder::MakeFolder(const std::string& relative) {
  std::error_code ec;
  fsys::create_directories(PathOf(working_ + "/" + relative), ec);
  return ec ? Failure(working_ + "/" + relative, ec) : Status::OK();
}

Status OutputFolder::WriteFile(const std::string& relative, const std::string& bytes) {
  std::string path = NativePath(working_ + "/" + relative);
  BufferedFile file;
  Status s = BufferedFile::Create(fs_, path, &file);
  if (!s.ok()) return s;
  file.Write(bytes.data(), bytes.size());
  // Made durable all together before Commit (sync_files.h).
  s = file.Close();
  if (s.ok()) written_.push_back(path);
  return s;
}

Status OutputFolder::Commit() {
  Status synced = SyncFiles(fs_, NativePath(working_), written_);
  if (!synced.ok()) return synced;
  std::error_code ec;
  const std::string old = final_ + ".old";
  const bool replacing = fsys::exists(PathOf(final_), ec);
  if (replacing) {
    Status s = ClearLeftover(old);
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

void OutputFolder::Abandon() {
  std::error_code ec;
  if (open_ && !committed_) fsys::remove_all(PathOf(working_), ec);
  open_ = false;
}

}  // namespace tovalmere
