// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <string>

#include "exports/frame.h"
#include "ops/splicing.h"
#include "platform/file_system.h"
#include "tovalmere.h"

extern "C" TOVALMERE_EXPORT uint8_t TOVALMERE_CALL Splicing(
    const uint8_t* SourceFolder, const uint8_t* TargetFolder, const uint8_t* Unused3,
    const uint8_t* Unused4, uint32_t /*Unused5*/, uint32_t /*Unused6*/, char* Buffer,
    uint32_t Capacity, uint16_t* ReportLen) {
  using namespace tovalmere;
  try {
    FileSystem* fs = DefaultFileSystem();
    std::string source = TakeLengthPrefixed(SourceFolder);
    std::string target = TakeLengthPrefixed(TargetFolder);
    // Copied like the others, and otherwise not used.
    std::string third = TakeLengthPrefixed(Unused3);
    std::string fourth = TakeLengthPrefixed(Unused4);
    EndWithSeparator(&source, fs->Separator());
    EndWithSeparator(&target, fs->Separator());
    std::string report;
    uint8_t result = tovalmere::Splicing(fs, source, target, &report);
    if (result != kSplicingNoSource && result != kSplicingNoTarget) {
      HandBackReport(report, Buffer, Capacity, ReportLen);
    }
    return result;
  } catch (...) {
    // Only an allocation can fail here; nothing was handed back.
    return kSplicingNoSource;
  }
}
