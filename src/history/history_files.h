// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The names and numbers that say what a file in a history folder is: the
// kinds a history's first four bytes give, the suffixes of the working files
// written beside a history, and where the folder merge found a contact.

#ifndef TOVALMERE_HISTORY_HISTORY_FILES_H_
#define TOVALMERE_HISTORY_HISTORY_FILES_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/buffered_file.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// Kinds of file, the first int32 of a file.
constexpr int32_t kKindOrdinary = -1;
constexpr int32_t kKindProtected = -3;

// The working file of a change to a history (AddMessage, the merges, the
// copy, the Jimm conversion) and that of the rewrite in time order.
constexpr char kWorkingSuffix[] = ".tmp";
constexpr char kRewriteSuffix[] = ".ttt";

// Whether name is that of a working file (it ends with one of the
// suffixes above).
bool IsWorkingFileName(const std::string& name);

// HistFileArr::Presence: the contact's history is in the source folder, or
// in both folders.
constexpr uint8_t kPresentInSource = 1;
constexpr uint8_t kPresentInBoth = 2;

// Whether file, read from its start with the one-byte resynchronisation
// (ReadEvent), holds at least one complete record. A file whose first four
// bytes are not the Marker but which does is a history damaged at its
// start: it is read, merged and changed as an ordinary history, and the
// bytes before its first record are damage left out (and so kept in a
// backup by a change). One that does not is no history. The position is
// left at 0; a failed read counts as no record (the file's status says so).
bool HoldsCompleteRecord(BufferedReader* file);

// The kind a file whose first int32 is first is treated as: kKindOrdinary
// for an ordinary history and for one damaged at its start (read from
// file, at any position), kKindProtected for a protected one (never read
// further), else first, no history.
int32_t TreatedKind(BufferedReader* file, int32_t first);

// A file that is no history: "not a history file (shorter than four
// bytes)" or "not a history file (first four bytes 0x...)".
Status NotHistoryError(const std::string& path, int32_t kind, int64_t size);

// Opens an existing file for reading only, so that a read-only history can
// be read too, and tells its kind as TreatedKind does (a history damaged at
// its start is kKindOrdinary; a file that is none gives its first int32).
// *kind is 0 with an OK status for a file shorter than four bytes. The file
// is left at offset 0.
Status OpenHistoryForReading(FileSystem* fs, const std::string& path,
                             std::unique_ptr<BufferedReader>* file,
                             int32_t* kind, int64_t* size);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_HISTORY_FILES_H_
