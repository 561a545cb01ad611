// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// An export that writes a folder of files (json, csv, html): OUT must be
// missing, empty, or a folder an earlier export of the same format marked
// as its own with a marker file; anything else is refused untouched. Each
// file is written beside its final name and takes that name complete and
// on the disk.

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

// Makes OUT (UTF-8 as typed) ready for an export in format ("json"): creates
// it when missing (its parent must exist) and marks it. *folder is OUT in
// the file layer's form, with its separator.
Status PrepareOutputFolder(FileSystem* fs, const std::string& out,
                           const std::string& format, std::string* folder);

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
