// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/account_folder.h"

#include <algorithm>
#include <memory>

#include "cli/console.h"
#include "util/text.h"

namespace tovalmere {

Status ListAccount(FileSystem* fs, const std::string& folder,
                   const int32_t* only_contact,
                   std::vector<AccountEntry>* entries,
                   std::vector<std::string>* odd_names) {
  entries->clear();
  if (odd_names != nullptr) odd_names->clear();
  std::string native = NativePath(folder.empty() ? "." : folder);
  if (native.back() != fs->Separator() && native.back() != '/')
    native += fs->Separator();
  std::string shown = folder.empty() ? "." : folder;
  if (shown.back() != '/' && shown.back() != '\\') shown += fs->Separator();
  std::vector<std::string> names;
  Status s = fs->List(native, &names);
  if (!s.ok()) {
    return s.IsNotFound()
               ? Status::NotFound(folder, "no such folder")
               : Status::IOError(folder, "cannot be listed: " + s.ToString());
  }
  for (const std::string& name : names) {
    if (name.empty() || !IsAllDigits(name)) {
      // Folders beside the histories are no files passed over.
      std::vector<std::string> inner;
      if (odd_names != nullptr && only_contact == nullptr && !name.empty() &&
          name != "." && name != ".." &&
          !fs->List(native + name + fs->Separator(), &inner).ok()) {
        odd_names->push_back(name);
      }
      continue;
    }
    AccountEntry e;
    e.name = name;
    e.contact = TextToInt(name);
    if (only_contact != nullptr && e.contact != *only_contact) continue;
    e.path = shown + name;
    e.native_path = native + name;
    std::unique_ptr<RawFile> raw;
    uint64_t size = 0;
    if (fs->OpenExisting(e.native_path, Access::kRead, Share::kReadWrite, &raw)
            .ok() &&
        raw->Size(&size).ok()) {
      raw->Close();
    } else {
      // A folder is no history; a file that cannot be opened is one whose
      // reading will fail, and say so, in its turn.
      std::vector<std::string> inner;
      if (fs->List(e.native_path + fs->Separator(), &inner).ok()) continue;
    }
    e.size = static_cast<int64_t>(size);
    entries->push_back(std::move(e));
  }
  if (odd_names != nullptr) std::sort(odd_names->begin(), odd_names->end());
  std::sort(entries->begin(), entries->end(),
            [](const AccountEntry& a, const AccountEntry& b) {
              const uint32_t ca = static_cast<uint32_t>(a.contact),
                             cb = static_cast<uint32_t>(b.contact);
              return ca != cb ? ca < cb : a.name < b.name;
            });
  return Status::OK();
}

}  // namespace tovalmere
