// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// ReNum: folds the history FileA into FileB under the number of FileB's name.

#include <string>

#include "exports/frame.h"
#include "exports/outcomes.h"
#include "ops/renum.h"
#include "platform/file_system.h"
#include "platform/path_names.h"
#include "tovalmere.h"

extern "C" {

// The third to sixth arguments are part of the signature only: they are
// removed from the stack but never looked at.
TOVALMERE_EXPORT uint8_t TOVALMERE_CALL
ReNum(const uint8_t* FileA, const uint8_t* FileB, const uint8_t* /*Unused3*/,
      const uint8_t* /*Unused4*/, uint32_t /*Unused5*/, uint32_t /*Unused6*/) {
  try {
    // Full paths, used as they are: no separator is added.
    const std::string file_a =
        tovalmere::PathFromHost(tovalmere::TakeLengthPrefixed(FileA));
    const std::string file_b =
        tovalmere::PathFromHost(tovalmere::TakeLengthPrefixed(FileB));
    tovalmere::RenumResult result;
    tovalmere::RenumberContact(tovalmere::DefaultFileSystem(), file_a, file_b,
                               &result);
    return tovalmere::RenumCode(result);
  } catch (...) {
    return TOVALMERE_RENUM_NOT_WRITTEN;
  }
}

}  // extern "C"
