// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The folder merge: one account's history folder merged into another's,
// contact by contact, with one report line per contact.

#ifndef TOVALMERE_OPS_SPLICING_H_
#define TOVALMERE_OPS_SPLICING_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace tovalmere {

// Result codes.
constexpr uint8_t kSplicingOk = 0;
constexpr uint8_t kSplicingNoSource = 12;   // the source folder cannot be listed
constexpr uint8_t kSplicingNoTarget = 13;   // the target folder cannot be listed
constexpr uint8_t kSplicingNoHistory = 14;  // no history file in the source

// What happened to the contacts of one call.
struct SplicingCounts {
  int copied = 0;
  int merged = 0;
  int identical = 0;
  int protected_files = 0;
  int failed = 0;
  int64_t added = 0;     // messages merged into existing targets
  int64_t filtered = 0;  // messages dropped as already there
};

// Told of every report line as it is made (for a tool's live output).
class SplicingObserver {
 public:
  virtual ~SplicingObserver() = default;
  // line is without its "\r\n"; done of total contacts are finished.
  virtual void OnContact(const std::string& line, size_t done, size_t total) = 0;
};

// Merges source_folder into target_folder (both ending with the separator).
// For every history file of the source folder, in listing order: copied when
// the target has none of that name (" - copied", " - copied with change
// uin"), left alone when both look the same (" - files identical") or one is
// protected (" - history encrypted, wait next version!"), merged otherwise
// (" - add messages: A; filtered messages: F", plus " (uin was change)" when
// the source's own events got the target owner's number). A contact that
// cannot be completed gets " - error: " and a reason, and its target file
// stays as it was. Every line ends with "\r\n"; an empty line closes the
// report. On 12 and 13 *report is left empty.
//
// Rebuilds the library-wide HistFileList (except on 12 and 13).
uint8_t Splicing(FileSystem* fs, const std::string& source_folder,
                 const std::string& target_folder, std::string* report,
                 SplicingCounts* counts = nullptr, SplicingObserver* observer = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_SPLICING_H_
