// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The first stage of the folder merge: which history files the source folder
// has, and which of them the target folder has too.

#ifndef TOVALMERE_OPS_SCAN_HISTORY_FOLDERS_H_
#define TOVALMERE_OPS_SCAN_HISTORY_FOLDERS_H_

#include <string>
#include <vector>

#include "ops/hist_file_list.h"
#include "platform/file_system.h"

namespace tovalmere {

// Rebuilds *list from the two folders (both ending with the separator).
// A history file is an entry whose name is all digits and does not begin
// with a dot, that can be opened for reading and writing, and whose first
// four bytes are -1 or -3. Rows stand in the order the source listing
// delivered them and are linked into a name tree from row 0 (LeftChild,
// RightChild; 0 means none). A target history of a row's name sets the row's
// Presence to 2, and Identical when size and GetFileDosTime agree.
// An entry of the source folder whose name is all digits (and does not
// begin with a dot) that the scan passed over, and why.
struct PassedOver {
  enum Reason {
    kReadOnly,    // the file is read-only
    kCannotOpen,  // it cannot be opened for reading and writing (a folder too)
    kNotHistory,  // shorter than four bytes, or of another kind
  };
  std::string name;
  Reason reason = kCannotOpen;
  size_t before_row = 0;  // the row that follows it in listing order
};

// Fails when a folder cannot be listed; *list is then empty. passed, when
// given, gets the source's passed-over entries in listing order.
Status ScanHistoryFolders(FileSystem* fs, const std::string& source_folder,
                          const std::string& target_folder,
                          std::vector<HistFileArr>* list,
                          std::vector<PassedOver>* passed = nullptr);

// The row whose FileName is name, or -1.
int FindHistFile(const std::vector<HistFileArr>& list, const std::string& name);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_SCAN_HISTORY_FOLDERS_H_
