// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The histories of one account folder, as the commands that read a whole
// account (export, search, stats) go through them: every file named by a
// number, in the order of the numbers.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_ACCOUNT_FOLDER_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_ACCOUNT_FOLDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

struct AccountEntry {
  std::string name;  // the file name, digits only
  std::string path;  // folder and name as people typed the folder (UTF-8)
  std::string native_path;  // the same in the file layer's form
  int32_t contact = 0;      // the number the name gives
  int64_t size = 0;
  // Set by AccountRun::Open:
  std::string contact_name;  // from --names; empty: none
  int codepage = 0;          // what its texts are read as
};

// Lists folder (UTF-8, with or without a trailing separator). Names that are
// not all digits, and entries that are no regular file, are left out; with
// only_contact set, so is every contact but that one. Sorted by contact
// number, then by name. Fails, saying why, when folder cannot be listed.
// odd_names, when given, receives the names of the files left out for a
// name that is no number (without only_contact), sorted.
Status ListAccount(FileSystem* fs, const std::string& folder,
                   const int32_t* only_contact,
                   std::vector<AccountEntry>* entries,
                   std::vector<std::string>* odd_names = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_ACCOUNT_FOLDER_H_
