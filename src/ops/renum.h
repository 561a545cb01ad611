// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Folding one contact's history into another's under the second contact's
// number.

#ifndef TOVALMERE_OPS_RENUM_H_
#define TOVALMERE_OPS_RENUM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "history/replacement.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

struct RenumResult {
  enum Outcome {
    kMerged,      // file_b holds both histories
    kOtherKind,   // either file is not an ordinary history: nothing changed
    kNoFile,      // either file is missing, cannot be opened or is shorter
                  // than four bytes: nothing changed
    kNotWritten,  // the merged file could not be written: file_b is as it was
    kOutOfOrder,  // the order could not be restored
  };
  Outcome outcome = kNotWritten;
  int32_t added = 0;     // kMerged: events of file_a written into file_b
  int32_t filtered = 0;  // kMerged: events of file_a dropped as already there
  // Old contents kept beside files that a rewrite or the merge replaced
  // without carrying them over whole.
  std::vector<Backup> backups;
};

// Merges the history file_a into file_b. The contact numbers are the
// leading numbers of the two file names: events of file_a sent by file_a's
// number are written as sent by file_b's, their texts scrambled again. A
// file found out of time order is rewritten in order and the merge run
// again, a bounded number of times. file_a is only read (or put in order).
// OK for kMerged and kOtherKind; otherwise the status says what failed
// (OK too for kOutOfOrder, where nothing failed but the order).
Status RenumberContact(FileSystem* fs, const std::string& file_a,
                       const std::string& file_b, RenumResult* result);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_RENUM_H_
