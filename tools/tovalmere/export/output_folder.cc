// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/output_folder.h"

#include <vector>

#include "cli/console.h"
#include "export/private_files.h"

namespace tovalmere {

namespace {

// Decides whether an export may write into a folder, and writes its files. A marker file in the
// folder names the export's format: ExportMarkerText makes its text, ExportFormatOf reads the
// format back, and MarkerBegunFor recognises a marker that was only partly written.
// CheckOutputFolder relies on it to accept a folder in use only for the same format, while
// LockExport keeps two exports out of one folder. OutputFile streams into a working file that
// Commit puts in place or Discard drops. ReadSmallFile does a single read, so text past 256 bytes
// is cut off.
Status ReadSmallFile(FileSystem* fs, const std::string& path,
                     std::string* text) {
  std::unique_ptr<RawFile> file;
  Status s = fs->OpenExisting(path, Access::kRead, Share::kReadWrite, &file);
  if (!s.ok()) return s;
  char buf[256];
  size_t got = 0;
  s = file->Read(buf, sizeof buf, &got);
  file->Close();
  text->assign(buf, got);
  return s;
}

}  // namespace

std::string ExportMarkerText(const std::string& format) {
  return "tovalmere export\nformat: " + format + "\n";
}

bool ExportFormatOf(FileSystem* fs, const std::string& folder,
                    std::string* format) {
  std::string marker;
  if (!ReadSmallFile(fs, folder + kExportMarkerName, &marker).ok())
    return false;
  // The label is 8 characters long. In "tovalmere export\nformat: html\n" it starts at 17 and the
  // newline is at 29, which leaves 29 - 17 - 8 = 4 characters, "html". Without a newline the rest
  // of the text is taken.
  const size_t at = marker.find("format: ");
  *format = at == std::string::npos
                ? "unknown"
                : marker.substr(at + 8, marker.find('\n', at) - at - 8);
  return true;
}

Status LockExport(FileSystem* fs, const std::string& out,
                  std::unique_ptr<FolderLock>* lock) {
  std::string native = NativePath(out);
  // Trailing separators go, so that "out" and "out/" share one lock name beside the folder; a lone
  // "/" is kept.
  while (native.size() > 1 &&
         (native.back() == fs->Separator() || native.back() == '/')) {
    native.pop_back();
  }
  Status s = fs->LockName(native + ".lock", lock);
  if (s.IsBusy()) {
    return Status::Busy(out,
                        "another export into it is under way; nothing was "
                        "changed: try again once it has finished");
  }
  return s;
}

bool MarkerBegunFor(FileSystem* fs, const std::string& folder,
                    const std::string& format) {
  std::string marker;
  if (!ReadSmallFile(fs, folder + kExportMarkerName, &marker).ok())
    return false;
  const std::string full = ExportMarkerText(format);
  // Only the bytes present are compared, so a shorter marker passes, even an empty one; a longer
  // one cannot be the start of this text.
  if (marker.size() > full.size()) return false;
  // A crash may leave a new file's length without its bytes: zeros.
  for (size_t i = 0; i < marker.size(); ++i) {
    if (marker[i] != full[i] && marker[i] != '\0') return false;
  }
  return true;
}

Status CheckOutputFolder(FileSystem* fs, const std::string& out,
                         const std::string& format) {
  std::string native = NativePath(out);
  while (native.size() > 1 &&
         (native.back() == fs->Separator() || native.back() == '/')) {
    native.pop_back();
  }
  const std::string folder = native + fs->Separator();
  std::vector<std::string> names;
  Status listed = fs->List(folder, &names);
  if (!listed.ok() && fs->IsFolder(native)) {
    // Another export may have put its folder in place in between.
    names.clear();
    listed = fs->List(folder, &names);
    if (!listed.ok()) return listed;
  }
  // The path could not be listed and is no folder, so it is either a file or not there yet.
  if (!listed.ok()) {
    if (fs->Exists(native)) {
      return Status::Invalid(out, "is a file, not a folder: export " + format +
                                      " into a new or empty folder");
    }
    size_t at = native.find_last_of(fs->Separator() == '/' ? "/" : "/\\");
    // "a/b" has the parent "a", "/b" has "/", and a bare "b" has the current folder.
    const std::string parent =
        at == std::string::npos ? "." : native.substr(0, at == 0 ? 1 : at);
    if (!fs->IsFolder(parent)) {
      return Status::NotFound(
          out, "cannot be made: the folder that would hold it is missing");
    }
    // Nothing is created here; OK only means that the folder can be made.
    return Status::OK();
  }
  bool empty = true;
  for (const std::string& n : names) {
    if (n != "." && n != "..") empty = false;
  }
  if (empty) return Status::OK();
  std::string theirs;
  // This comes after the test for an empty folder, which has no marker either but is accepted.
  if (!ExportFormatOf(fs, folder, &theirs)) {
    return Status::Invalid(
        out,
        "is neither empty nor a folder of a tovalmere export; left "
        "as it is: export into a new or empty folder");
  }
  if (theirs != format) {
    return Status::Invalid(out, "holds an export of another format (" +
                                    theirs + "); left as it is: export " +
                                    format + " into a new or empty folder");
  }
  return Status::OK();
}

OutputFile::OutputFile(FileSystem* fs, const std::string& path)
    : working_(fs, path, ".tmp"), buffer_(working_.file()), stream_(&buffer_) {}

OutputFile::~OutputFile() = default;

Status OutputFile::Create() { return working_.Create(); }

Status OutputFile::Commit() {
  stream_.flush();
  // A file of an earlier export keeps its bits, less those a history of
  // this one denies.
  ReplaceOptions replace;
  replace.deny_mode = DeniedBits();
  return working_.Commit(replace);
}

void OutputFile::Discard() { working_.Discard(); }

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
  if (c != traits_type::eof()) {
    const char ch = traits_type::to_char_type(c);
    file_->Append(&ch, 1);
  }
  // not_eof keeps a call that carries no character from looking like a failure while the file is
  // fine.
  return file_->status().ok() ? traits_type::not_eof(c) : traits_type::eof();
}

std::streamsize OutputFile::Buffer::xsputn(const char* s, std::streamsize n) {
  file_->Append(s, static_cast<size_t>(n));
  // Reporting 0 characters written makes the stream set its bad bit, so a failed append shows up
  // in the stream's state.
  return file_->status().ok() ? n : 0;
}

}  // namespace tovalmere
