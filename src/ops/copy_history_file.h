// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Putting a contact's history into another account's folder that has no
// history of that contact yet.

#ifndef TOVALMERE_OPS_COPY_HISTORY_FILE_H_
#define TOVALMERE_OPS_COPY_HISTORY_FILE_H_

#include <functional>
#include <string>
#include <vector>

#include "history/group_commit.h"
#include "history/replacement.h"
#include "ops/folder_listing.h"
#include "platform/file_system.h"

namespace tovalmere {

// Copies the history at source_path into target_folder (which ends with the
// separator) under the same name, replacing a file of that name that is no
// history. A history of that name, or a file that cannot be opened and read
// to tell, is never replaced: the copy fails.
//
// The target folder's owner is learnt from its reference file: the first
// entry of its listing (dot names passed over) from which a byte can be
// read; it counts only when its first int32 is -1. Where there is no
// reference file, where the source is protected, or where the reference
// shows the source's own owner, the file is copied byte for byte (keeping
// its last-write time). Otherwise it is copied event by event: untimed
// events are fitted and written as ordinary ones, and events neither from
// the contact nor from the reference owner are given the reference owner's
// number, their texts scrambled again. A reference owner of 0 renumbers
// nothing.
//
// A file that is no history and gives way to the copy is kept as a backup
// beside it first. The new file is written beside its name and put in place
// in one step: on failure the target folder is as it was, and the Status
// says what failed. Should another program begin a history under the name
// meanwhile, the copy starts again, and then fails on that history.
//
// target_listing, where given, is the target folder's listing, loaded at
// its first use and told of the files the copy makes, for a caller that
// copies many files into the folder; without it the folder is listed anew.
struct CopyResult {
  bool renumbered = false;  // an event was given a new number
  std::vector<Backup> backups;
};
Status CopyHistoryFile(FileSystem* fs, const std::string& source_path,
                       const std::string& target_folder, CopyResult* result,
                       FolderListing* target_listing = nullptr);

// The same, except that the copy's new file goes to batch when the copy gets
// that far: *held is then set, and told comes once the batch is committed,
// with the status and result the copy would have had (a copy whose name
// another program took meanwhile is begun again, without the batch). The
// listing, which must be given, is told of the file then. A pending file of
// the batch that the folder's reference file could be, or stand before, is
// committed before the copy looks for it, so that the copy finds what it
// would find without the batch.
using CopyDone = std::function<void(const Status& s, const CopyResult& result)>;
Status CopyHistoryFileInto(GroupCommit* batch, FileSystem* fs,
                           const std::string& source_path,
                           const std::string& target_folder,
                           FolderListing* target_listing, CopyResult* result,
                           bool* held, CopyDone told);

// Tells listing, the listing of folder, of the backups made there.
void AddBackups(FileSystem* fs, const std::string& folder,
                const std::vector<Backup>& backups, FolderListing* listing);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_COPY_HISTORY_FILE_H_
