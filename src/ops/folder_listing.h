// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A folder's entries as FileSystem::List gave them once, kept up to date
// with the files an operation adds to the folder afterwards, so that an
// operation that copies many files into one folder lists it once instead
// of once a file. What other programs change meanwhile is not seen.

#ifndef TOVALMERE_OPS_FOLDER_LISTING_H_
#define TOVALMERE_OPS_FOLDER_LISTING_H_

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/file_system.h"
#include "platform/listing_order.h"
#include "util/status.h"

namespace tovalmere {

class FolderListing {
 public:
  // Lists folder unless it is listed already.
  Status Load(FileSystem* fs, const std::string& folder);
  bool loaded() const { return loaded_; }
  // Lists it anew at the next Load: after a failed step, whose files are
  // not known.
  void Forget();
  // A file the operation made in the folder, put where List would put it.
  void Add(const std::string& name);

  // Calls visit(name) in listing order until it returns true.
  template <typename F>
  void ForEach(F visit) const;

 private:
  struct Before {
    bool operator()(const std::string& a, const std::string& b) const {
      return ListedBefore(a, b);
    }
  };
  bool loaded_ = false;
  std::vector<std::string> listed_;  // in the order the system gave
  std::unordered_set<std::string> known_;
  std::set<std::string, Before> added_;  // merged into it by name
};

template <typename F>
void FolderListing::ForEach(F visit) const {
  auto a = added_.begin();
  for (const std::string& name : listed_) {
    for (; a != added_.end() && ListedBefore(*a, name); ++a) {
      if (visit(*a)) return;
    }
    if (visit(name)) return;
  }
  for (; a != added_.end(); ++a) {
    if (visit(*a)) return;
  }
}

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_FOLDER_LISTING_H_
