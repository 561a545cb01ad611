// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What reading a history proved about it, kept for the next message. A
// host stores every message with its own call, and most are new last
// messages: once a read has shown a history to hold nothing but whole timed
// events, the next such message can be added at the end without reading
// the history again, as long as the history is still the file that was
// read (its identity) and its last record is still the one seen.
//
// Thread safe.

#ifndef TOVALMERE_OPS_CLEAN_HISTORY_CACHE_H_
#define TOVALMERE_OPS_CLEAN_HISTORY_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "history/hist_event.h"
#include "platform/file_system.h"

namespace tovalmere {

// A history every byte of which is a whole event, none untimed.
struct CleanHistory {
  FileIdentity identity;  // the file as it was then
  // The latest of its times that are numbers; -infinity when none is.
  double latest = 0;
  int64_t last_offset = 0;  // where its last record begins
  THistEvent last_head{};   // that record's fixed part, as stored
};

class CleanHistoryCache {
 public:
  // At most capacity histories are kept; the one used longest ago goes.
  explicit CleanHistoryCache(size_t capacity = 64) : capacity_(capacity) {}
  CleanHistoryCache(const CleanHistoryCache&) = delete;
  CleanHistoryCache& operator=(const CleanHistoryCache&) = delete;

  bool Find(const std::string& path, CleanHistory* found);
  void Remember(const std::string& path, const CleanHistory& history);
  void Forget(const std::string& path);

 private:
  struct Entry {
    CleanHistory history;
    uint64_t used = 0;
  };
  std::mutex mu_;
  const size_t capacity_;
  uint64_t clock_ = 0;
  std::unordered_map<std::string, Entry> entries_;
};

// The one the exports use, with the system's file system.
CleanHistoryCache* ProcessCleanHistoryCache();

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_CLEAN_HISTORY_CACHE_H_
