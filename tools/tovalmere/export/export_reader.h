// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The one place where the export reads history files: every piece of a
// file, with its text unscrambled and converted from the code page into
// UTF-8, handed to an ExportSink. A change of the core's readers touches
// only export_reader.cc.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_READER_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "export/export_sink.h"
#include "platform/file_system.h"

namespace tovalmere {

struct ExportReadOptions {
  int codepage = 0;
  uint8_t state = 0;  // initial scrambling state
};

// A history of the folder: its file name and the contact number it gives.
struct ExportHistory {
  std::string name;
  int32_t contact = 0;
};

// The histories of folder (which ends with fs->Separator()): entries whose
// names are all digits and whose first four bytes are -1 or -3, ordered by
// contact number.
Status ListHistories(FileSystem* fs, const std::string& folder,
                     std::vector<ExportHistory>* histories);

// Reads the history at path into sink: BeginContact, one Message per piece
// of the file, EndContact. A protected history gets BeginContact and
// EndContact only. Returns the first failure of the file or of the sink.
Status ExportOneHistory(FileSystem* fs, const std::string& path, const ExportHistory& history,
                        const ExportReadOptions& options, ExportSink* sink);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_READER_H_
