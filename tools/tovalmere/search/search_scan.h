// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `search` without a database: every history of the account read and
// matched, several histories at a time ahead of the caller (WorkAhead)
// where the file system takes calls from several threads. A text is
// first folded byte by byte in its code page and looked through for the
// query's needles; only a text that holds them all is converted and
// matched word by word.

#ifndef TOVALMERE_TOOLS_TOVALMERE_SEARCH_SEARCH_SCAN_H_
#define TOVALMERE_TOOLS_TOVALMERE_SEARCH_SEARCH_SCAN_H_

#include <functional>
#include <vector>

#include "account/account_folder.h"
#include "account/time_window.h"
#include "platform/file_system.h"
#include "search/search_hit.h"
#include "search/text_query.h"
#include "util/status.h"

namespace tovalmere {

struct ScanOptions {
  int codepage = 1252;  // for the entries that have none of their own
  // Only messages of this window are matched (time_window.h).
  TimeWindow window;
  // Threads reading ahead; 0: as many as the machine has cores, at most 16.
  // None where the file system takes calls from one thread only.
  int threads = 0;
  // When set and true, no further history is read (its reader has gone).
  std::function<bool()> stopped;
};

// What one history gave: its hits in file order, and how its reading went
// (a failure part-way keeps the hits before it). skipped says why a file
// that is no readable history was left out.
struct ScanResult {
  std::vector<SearchHit> hits;
  Status status;
  std::string skipped;
};

// Scans entries with query. done(i, result, bytes_read) is called on the
// calling thread for every entry, in the order of entries, as soon as it
// and the ones before it are through; in between, while entry i is still
// read, it is called with a null result, for the progress alone.
// bytes_read tells how far the whole is.
void ScanAccount(FileSystem* fs, const std::vector<AccountEntry>& entries,
                 const TextQuery& query, const ScanOptions& options,
                 const std::function<void(size_t i, ScanResult* result,
                                          int64_t bytes_read)>& done);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_SEARCH_SEARCH_SCAN_H_
