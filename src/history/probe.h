// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Finding out of what kind a history file is and whose history it holds.
// The owner's number is stored nowhere as such: it is the SenderUin of the
// first event the contact (the number the file's name gives) did not send.

#ifndef TOVALMERE_HISTORY_PROBE_H_
#define TOVALMERE_HISTORY_PROBE_H_

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// A pair of history files: A gives its events, B receives them. The probe
// fills the kinds and owners, the two-file merge the counts.
struct THistPairInfo {
  int32_t KindA;
  int32_t KindB;
  int32_t OwnerUinA;  // 0: not identified
  int32_t OwnerUinB;
  bool OwnersDiffer;  // both known and different: A's own events get B's number
  int32_t AddedCount;     // events of A written into B
  int32_t FilteredCount;  // events of A dropped as already in B
};

// The kind (first int32) of the file at path and, for an ordinary history,
// its owner's number (0 when every event came from the contact). Only
// records read whole count; the scan stops at the first that is not.
// Fails when the file cannot be opened for reading and writing, is shorter
// than four bytes (kind and owner are then 0), or a read fails.
Status ProbeHistoryFile(FileSystem* fs, const std::string& path, int32_t* kind,
                        int32_t* owner_uin);

// Probes a and b into the first five fields of info; the counts are left
// alone. Fails when either probe fails (both are still run).
Status ProbeHistoryPair(FileSystem* fs, const std::string& a,
                        const std::string& b, THistPairInfo* info);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_PROBE_H_
