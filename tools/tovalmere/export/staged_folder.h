// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A folder of files made beside its final place and put there whole. The
// files go into FINAL.tmp; Commit makes them durable and renames the folder
// to FINAL. A folder under the final name is therefore always a
// complete export, and a failed or interrupted one leaves at most FINAL.tmp,
// which the next run clears away.
//
// An existing FINAL is replaced only when it is an earlier export of the
// same format (its marker file says so, output_folder.h); anything else
// there is left alone and Open fails. Replacing takes two renames (FINAL to
// FINAL.old, FINAL.tmp to FINAL), since a folder cannot be swapped for another
// in one step; between them there is no FINAL, never a half-written one.
//
// Not thread safe, but for WriteFile, which several threads may call at
// once (between Open and Commit or Abandon).

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_STAGED_FOLDER_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_STAGED_FOLDER_H_

#include <string>
#include <vector>

#include "export/threads.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

class StagedFolder {
 public:
  // final_path: UTF-8, as typed; files are written through fs. format names
  // the export in the marker ("html").
  StagedFolder(FileSystem* fs, const std::string& final_path,
               const std::string& format);
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;
  // Removes the folder being made unless Commit succeeded.
  ~StagedFolder();

  // Checks the final name and makes the empty working folder.
  Status Open();
  // A subfolder of the working folder; relative uses '/'.
  Status MakeFolder(const std::string& relative);
  // Writes a whole file (durable once Commit succeeds). Safe to call from
  // several threads, for different files.
  Status WriteFile(const std::string& relative, const std::string& bytes);
  // Puts the working folder under the final name.
  Status Commit();
  // Removes the working folder; what Commit would have put in place is gone.
  void Abandon();

  const std::string& final_path() const { return final_; }

 private:
  FileSystem* fs_;
  std::string format_;
  std::string final_;                 // UTF-8
  std::string working_;               // UTF-8
  Mutex mu_;                          // guards written_
  std::vector<std::string> written_;  // native paths, for SyncFiles
  bool open_ = false;
  bool committed_ = false;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_STAGED_FOLDER_H_
