// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The folder merge's list of history files. It is the one piece of state the
// library keeps between calls: each folder scan rebuilds it, and it lives
// until the next scan or until the library is unloaded.
//
// Not thread safe: the exports are called one at a time.

#ifndef TOVALMERE_OPS_HIST_FILE_LIST_H_
#define TOVALMERE_OPS_HIST_FILE_LIST_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tovalmere {

// One history file of the source folder.
struct HistFileArr {
  std::string FileName;    // decimal digits only: the contact's number
  std::string FolderPath;  // source folder, with its trailing separator
  uint8_t Presence = 0;    // 1 in the source; 2 also in the target
  int32_t LeftChild =
      0;  // row heading the left subtree of the name tree; 0 none
  int32_t RightChild = 0;  // row heading the right subtree; 0 none
  int32_t FileSize = 0;    // size of the source file in bytes
  int32_t FileStamp = 0;   // GetFileDosTime of the source file
  uint8_t Identical = 0;   // the target file has the same size and stamp
};

// The library-wide list.
std::vector<HistFileArr>& HistFileList();

// Frees the list and its texts; run when the library is unloaded.
void ReleaseHistFileList();

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_HIST_FILE_LIST_H_
