// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// An export that writes a folder of files (json, csv, html): OUT must be
// missing, empty, or a folder an earlier export of the same format marked
// as its own with a marker file; anything else is refused untouched. The
// folder is made whole beside OUT and put in its place (staged_folder.h);
// a file of it written as a stream (OutputFile) takes its name there
// complete and on the disk.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_OUTPUT_FOLDER_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_OUTPUT_FOLDER_H_

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "history/working_file.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// The marker's name in an exported folder.
constexpr char kExportMarkerName[] = ".tovalmere-export";

// What the marker of an export in format holds.
std::string ExportMarkerText(const std::string& format);

// The format the marker of folder (the file layer's form, with its
// separator) names: false when it has no marker, "unknown" for one that
// names none.
bool ExportFormatOf(FileSystem* fs, const std::string& folder,
                    std::string* format);

// Takes the lock of an export into OUT (UTF-8 as typed): the file
// OUT.lock beside it (FileSystem::LockName), held until *lock is released.
// A second export into the same OUT meanwhile is refused at once, with a
// message that says so, before it changes anything.
Status LockExport(FileSystem* fs, const std::string& out,
                  std::unique_ptr<FolderLock>* lock);

// True when the marker of folder (with its separator) holds the start of
// what an export in format writes there, or all of it, some bytes perhaps
// still zeros: the marker of a folder that a crash cut short while it was
// made.
bool MarkerBegunFor(FileSystem* fs, const std::string& folder,
                    const std::string& format);

// Whether OUT (UTF-8 as typed) may take an export in format ("json"): it
// is missing (its parent must exist), empty, or an earlier export of that
// format. Changes nothing.
Status CheckOutputFolder(FileSystem* fs, const std::string& out,
                         const std::string& format);

// One file of an exported folder, written through a stream.
class OutputFile {
 public:
  OutputFile(FileSystem* fs,
             const std::string& path);  // path in the file layer's form
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  Status Create();
  std::ostream* stream() { return &stream_; }
  // The first failure of a write, sticky.
  const Status& status() { return working_.file()->status(); }
  // Puts the file under its name; on failure nothing is there that was not
  // there before.
  Status Commit();
  // Drops what was written.
  void Discard();

 private:
  class Buffer final : public std::streambuf {
   public:
    explicit Buffer(BufferedWriter* file) : file_(file) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    BufferedWriter* file_;
  };

  WorkingFile working_;
  Buffer buffer_;
  std::ostream stream_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_OUTPUT_FOLDER_H_
