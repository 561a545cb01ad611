// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <string>

#include "exports/frame.h"
#include "exports/outcomes.h"
#include "ops/splicing.h"
#include "platform/file_system.h"
#include "platform/path_names.h"
#include "tovalmere.h"

extern "C" TOVALMERE_EXPORT uint8_t TOVALMERE_CALL
Splicing(const uint8_t* SourceFolder, const uint8_t* TargetFolder,
         const uint8_t* Unused3, const uint8_t* Unused4, uint32_t /*Unused5*/,
         uint32_t /*Unused6*/, char* Buffer, uint32_t Capacity,
         uint16_t* ReportLen) {
  using namespace tovalmere;
  try {
    FileSystem* fs = DefaultFileSystem();
    std::string source = TakeLengthPrefixed(SourceFolder);
    std::string target = TakeLengthPrefixed(TargetFolder);
    // Copied like the others, and otherwise not used.
    std::string third = TakeLengthPrefixed(Unused3);
    std::string fourth = TakeLengthPrefixed(Unused4);
    // Cut to length as the caller sees them, then taken into the library's
    // form; the report's file names go back in the caller's.
    EndWithSeparator(&source, fs->Separator());
    EndWithSeparator(&target, fs->Separator());
    SplicingResult result;
    tovalmere::Splicing(fs, PathFromHost(source), PathFromHost(target),
                        &result);
    if (result.outcome != SplicingResult::kNoSource &&
        result.outcome != SplicingResult::kNoTarget) {
      HandBackReport(PathToHost(SplicingReport(result)), Buffer, Capacity,
                     ReportLen);
    }
    return SplicingCode(result);
  } catch (...) {
    // Only an allocation can fail here; nothing was handed back.
    return TOVALMERE_SPLICING_NO_SOURCE;
  }
}
