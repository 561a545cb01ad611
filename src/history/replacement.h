// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Putting a finished working file in the place of the file it replaces,
// with the checks that keep every message: that the file replaced is still
// the one the change was made from (another program may write it
// meanwhile), that the new file keeps the old one's permissions, and that a
// file whose content is not carried over whole stays reachable as a backup
// beside it (NAME.bak, NAME.bak1, ...) from before the replacement on.

#ifndef TOVALMERE_HISTORY_REPLACEMENT_H_
#define TOVALMERE_HISTORY_REPLACEMENT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// An old file kept beside its name before a change replaced it.
struct Backup {
  enum Reason {
    kLeftOut,      // bytes that are no complete event were not carried over
    kTimeChanged,  // the rewrite gave events another time
    kNotHistory,   // a file that is no history gave way to a copied history
    kOverwritten,  // a file under a converted history's name gave way to it
  };
  std::string path;    // the file that was replaced
  std::string backup;  // where its old content is now
  Reason reason = kLeftOut;
  int64_t damaged_bytes = 0;    // kLeftOut: bytes between or after events
  int64_t cut_short_bytes = 0;  // kLeftOut: a last record cut short
  int64_t times_changed = 0;    // kTimeChanged
};

// How often a change starts again from the new content when another
// program changed its file meanwhile, before it gives up.
constexpr int kMaxRestarts = 3;

// How a working file is to replace its target.
struct ReplaceOptions {
  // Give the new file the permission bits of the one it replaces (a
  // history kept private stays private). Off where the new file is another
  // file than the old one, such as a history copied over a file that was
  // none.
  bool keep_mode = true;
  // Give the new file the permission bits of this file instead: a file
  // made from another (a copy from its source, a converted history from
  // the file it was converted from). Empty: as keep_mode says.
  std::string mode_like;
  // The working file, open: permission bits are set on it, never by name.
  // Null where the platform has the working file closed first (Windows,
  // whose files take their folder's access rules and have no bits to set).
  RawFile* open_working = nullptr;
  // Permission bits the new file never gets, whatever it takes them from.
  uint32_t deny_mode = 0;
  // The target as the change read it (FileSystem::Identity): the
  // replacement happens only while it is still that file. Unset: the
  // target is not checked.
  bool check_identity = false;
  FileIdentity identity;
  // The change made a new file: there must still be none under target.
  bool expect_absent = false;
  // The working file as it was made (its open file's identity): the name
  // must still be its own when the replacement comes, not another
  // program's working file of the same name.
  bool check_working = false;
  FileIdentity working;
  // Leave the name change's folder sync to the caller (a group commit
  // syncs the folder once for many files: FileSystem::SyncFolder). A
  // backup is made durable before the replacement all the same.
  bool unsynced = false;
  // Keep the old target as a backup first, for this reason.
  bool keep_backup = false;
  Backup why;  // reason and counts; path and backup are filled in
};

// The folder part of path, with its separator; "" for a bare name.
std::string FolderOfPath(FileSystem* fs, const std::string& path);

// The history a backup's name belongs to: "42.bak" or "42.bak7" gives
// "42"; false for a name FreeBackupName never gives.
bool HistoryOfBackup(const std::string& backup, std::string* history);

// The first of path + ".bak", ".bak1", ".bak2", ... under which no entry
// exists.
std::string FreeBackupName(FileSystem* fs, const std::string& path);

// Puts working in the place of target. When target exists and
// options.keep_mode, working first gets its permission bits (or those of
// options.mode_like), set on options.open_working; with
// options.check_identity a target that is no longer the file read fails the
// step with Status::Changed (where the system can swap two files, the swap
// and the check are one step that no write can slip into); with
// options.keep_backup its old content is kept under a free backup name
// before the replacement (and the backup removed again should the
// replacement fail). On success *made, when given, is appended the backup
// made. On failure target is as it was; working is left to the caller.
Status ReplaceFile(FileSystem* fs, const std::string& working,
                   const std::string& target, const ReplaceOptions& options,
                   std::vector<Backup>* made);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_REPLACEMENT_H_
