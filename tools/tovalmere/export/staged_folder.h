// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A folder of files made beside its final place and put there whole. The
// files go into FINAL.tmp; Commit makes them durable and puts the folder
// under the name FINAL. A folder under the final name is therefore always a
// complete export, and a failed or interrupted one leaves at most FINAL.tmp,
// which the next run clears away.
//
// An existing FINAL is replaced only when it is empty or an earlier export
// of the same format (its marker file says so, output_folder.h); anything
// else there is left alone and Open fails. Where the system swaps two
// folders in one step (POSIX) the new one takes FINAL's place so; elsewhere
// it takes two renames (FINAL to FINAL.old, FINAL.tmp to FINAL), between
// which there is no FINAL, never a half-written one, and the next run puts
// FINAL.old back should the second never happen.
//
// From Open to Commit or Abandon the folder's name is locked (FINAL.lock,
// FileSystem::LockName): a second export into the same FINAL is refused at
// once rather than clearing away the first one's files.
//
// Every step goes through the FileSystem given. Not thread safe, but for
// WriteFile, which several threads may call at once (between Open and
// Commit or Abandon) where the FileSystem is ThreadSafe().

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_STAGED_FOLDER_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_STAGED_FOLDER_H_

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

class StagedFolder {
 public:
  // final_path: UTF-8, as typed; files are written through fs. format names
  // the export in the marker ("html"). With carry_over, Commit first gives
  // the new folder every file of the earlier export that this run did not
  // write (a contact exported alone, a history that could not be read), as
  // an export that updates the earlier one file by file would keep them.
  StagedFolder(FileSystem* fs, const std::string& final_path,
               const std::string& format, bool carry_over = false);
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
  // The same, but where the earlier export holds these very bytes under
  // relative, that file is kept instead (KeepFromFinal): a file that did
  // not change costs no write and no flush. Not for several threads.
  Status WriteFileUnlessSame(const std::string& relative,
                             const std::string& bytes);
  // The working folder in the file layer's form, with its separator, for a
  // file written there by other means and made durable by its writer, which
  // then tells of it with Written (its name in the folder).
  std::string working_folder() const;
  void Written(const std::string& name);
  // The folder under the final name in the file layer's form, with its
  // separator: the earlier export, while this one is made.
  std::string final_folder() const;
  // Gives the working folder the file relative ('/') of the earlier export
  // as it is: a second name of it, or a copy where the volume has none, so
  // that the earlier export stays whole until Commit. Its bytes are on the
  // disk already; the name is made durable by Commit.
  Status KeepFromFinal(const std::string& relative);
  // Puts the working folder under the final name.
  Status Commit();
  // Removes the working folder; what Commit would have put in place is gone.
  void Abandon();

  const std::string& final_path() const { return final_; }

 private:
  Status CarryOver();

  FileSystem* fs_;
  std::string format_;
  bool carry_over_;
  std::string final_;    // UTF-8
  std::string native_;   // the final name in the file layer's form
  std::string working_;  // the same, of the working folder
  std::unique_ptr<FolderLock> lock_;
  std::mutex mu_;                     // guards written_, named_
  std::vector<std::string> written_;  // paths, for SyncFiles
  std::set<std::string> named_;       // names in the working folder
  std::vector<std::string> folders_;  // with their separator
  bool open_ = false;
  bool committed_ = false;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_STAGED_FOLDER_H_
