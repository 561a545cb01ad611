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

#include "platform/file_system.h"

namespace tovalmere {

// Merges the history file_a into file_b. The contact numbers are the
// leading numbers of the two file names: events of file_a sent by file_a's
// number are written as sent by file_b's, their texts scrambled again. A
// file found out of time order is rewritten in order and the merge run
// again, a bounded number of times. file_a is only read (or put in order).
// Results are the TOVALMERE_RENUM_ codes of tovalmere.h: 0 also when either
// file is of another kind than an ordinary history (nothing is changed);
// 98, with nothing changed, when either is missing, cannot be opened or is
// shorter than four bytes; 97 when the merged file could not be written
// (file_b is as it was); 96 when the order could not be restored.
uint8_t RenumberContact(FileSystem* fs, const std::string& file_a,
                        const std::string& file_b);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_RENUM_H_
