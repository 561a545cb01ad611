// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The folder merge: one account's history folder merged into another's,
// contact by contact, with an outcome per contact.

#ifndef TOVALMERE_OPS_SPLICING_H_
#define TOVALMERE_OPS_SPLICING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "history/replacement.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// What happened to one contact.
struct ContactOutcome {
  enum Kind {
    kCopied,     // the target had no history of the contact: copied there
    kIdentical,  // both files look the same: left alone
    kProtected,  // one of the two is protected: left alone
    kMerged,     // the source's events merged into the target's history
    kFailed,     // not completed; the target file is as it was
  };
  // Why a contact failed, for its report line.
  enum Failure {
    kNoFailure,
    kDiskFull,
    kCannotReadSource,
    kCannotWriteTarget,
    kOutOfOrder,  // the history could not be put in time order
    kChanged,     // another program kept changing the target meanwhile
    // An all-digit entry of the source that is no history it can merge:
    kSourceReadOnly,    // read-only
    kCannotOpenSource,  // cannot be opened for reading and writing
    kNotHistoryFile,    // shorter than four bytes, or of another kind
  };
  std::string name;  // the file name, the contact's number
  Kind kind = kFailed;
  // kCopied: events were given the target owner's number; kMerged: the
  // source's own events were.
  bool renumbered = false;
  int32_t added = 0;     // kMerged: messages written into the target
  int32_t filtered = 0;  // kMerged: messages dropped as already there
  Failure failure = kNoFailure;
  Status status;  // kFailed: what failed (OK for kOutOfOrder)
  // Old contents kept beside files that the contact's copy, merge or
  // rewrite replaced without carrying them over whole.
  std::vector<Backup> backups;
};

// What happened to the contacts of one call, counted.
struct SplicingCounts {
  int copied = 0;
  int merged = 0;
  int identical = 0;
  int protected_files = 0;
  int failed = 0;
  int64_t added = 0;     // messages merged into existing targets
  int64_t filtered = 0;  // messages dropped as already there
};

struct SplicingResult {
  enum Outcome {
    kDone,       // every history of the source had its turn
    kNoSource,   // the source folder cannot be listed (or is empty)
    kNoTarget,   // the target folder cannot be listed (or is empty)
    kNoHistory,  // the source folder holds no history file
  };
  Outcome outcome = kNoSource;
  // In the source's listing order; all-digit entries that are no history
  // stand among them as kFailed.
  std::vector<ContactOutcome> contacts;
  SplicingCounts counts;
};

// Told of every contact as it is finished (for a tool's live output).
class SplicingObserver {
 public:
  virtual ~SplicingObserver() = default;
  // done of total contacts are finished.
  virtual void OnContact(const ContactOutcome& contact, size_t done,
                         size_t total) = 0;
};

// Merges source_folder into target_folder (both ending with the separator).
// For every history file of the source folder, in listing order: copied when
// the target has none of that name, left alone when both look the same or
// one is protected, merged otherwise. A contact that cannot be completed is
// kFailed, and its target file stays as it was.
//
// The status is not OK only for kNoSource and kNoTarget.
// Rebuilds the library-wide HistFileList (except on kNoSource and kNoTarget).
Status Splicing(FileSystem* fs, const std::string& source_folder,
                const std::string& target_folder, SplicingResult* result,
                SplicingObserver* observer = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_SPLICING_H_
