// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Ordinal 2: converting a folder of Jimm histories.

#include <string>

#include "codepage/codepage.h"
#include "exports/frame.h"
#include "exports/outcomes.h"
#include "jimm/jimm_to_quarn.h"
#include "platform/file_system.h"
#include "platform/path_names.h"
#include "tovalmere.h"

extern "C" {

TOVALMERE_EXPORT void TOVALMERE_CALL JimmToQuarn(int32_t OwnerUin,
                                                 const uint8_t* JimmFolder,
                                                 char* Buffer,
                                                 uint32_t Capacity,
                                                 uint16_t* ReportLen) {
  tovalmere::JimmResult result;
  std::string report;
  try {
    tovalmere::FileSystem* fs = tovalmere::DefaultFileSystem();
    std::string folder = tovalmere::TakeLengthPrefixed(JimmFolder);
    tovalmere::EndWithSeparator(&folder, fs->Separator());
    tovalmere::ConvertJimmFolder(fs, OwnerUin, tovalmere::PathFromHost(folder),
                                 tovalmere::kAnsiCodePage, &result);
    // The Jimm file names go back in the caller's code page.
    report = tovalmere::PathToHost(tovalmere::JimmReport(result));
  } catch (...) {
    // Out of memory: the caller still gets the lines of the files converted
    // so far, if there is room for them.
    try {
      report = tovalmere::PathToHost(tovalmere::JimmReport(result));
    } catch (...) {
      report.clear();
    }
  }
  tovalmere::HandBackReport(report, Buffer, Capacity, ReportLen);
}

}  // extern "C"
