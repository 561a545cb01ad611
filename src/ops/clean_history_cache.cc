// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/clean_history_cache.h"

namespace tovalmere {

bool CleanHistoryCache::Find(const std::string& path, CleanHistory* found) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = entries_.find(path);
  if (it == entries_.end()) return false;
  it->second.used = ++clock_;
  *found = it->second.history;
  return true;
}

void CleanHistoryCache::Remember(const std::string& path,
                                 const CleanHistory& history) {
  std::lock_guard<std::mutex> lock(mu_);
  if (capacity_ == 0) return;
  if (entries_.count(path) == 0 && entries_.size() >= capacity_) {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.used < oldest->second.used) oldest = it;
    }
    entries_.erase(oldest);
  }
  entries_[path] = Entry{history, ++clock_};
}

void CleanHistoryCache::Forget(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  entries_.erase(path);
}

CleanHistoryCache* ProcessCleanHistoryCache() {
  static CleanHistoryCache* cache = new CleanHistoryCache;
  return cache;
}

}  // namespace tovalmere
