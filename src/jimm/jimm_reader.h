// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Reading the history files of the Jimm mobile messenger. Such a file starts
// with the bytes 02 85; somewhere from offset 30 on it holds its contact's
// number as text; from offset 56 on come its event records:
//
//   record number   int32, little-endian: 1, 2, 3, ...
//   direction       1 byte (1: written by the owner)
//   first text      big-endian uint16 count, then the bytes (not used)
//   message text    big-endian uint16 count, then UTF-8 bytes
//   date text       big-endian uint16 count, then "dd.mm.yyyy hh:mm[:ss]"
//   gap             8 bytes, skipped when more than 8 bytes are left
//
// Records are found by searching for the next record number, so bytes
// between records are passed over. Nothing here writes a Jimm file.

#ifndef TOVALMERE_JIMM_JIMM_READER_H_
#define TOVALMERE_JIMM_JIMM_READER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/buffered_file.h"
#include "platform/file_system.h"

namespace tovalmere {

// Where the contact number text may begin, and where the records begin.
constexpr int64_t kJimmContactOffset = 30;
constexpr int64_t kJimmEventsOffset = 56;

struct TJimmEvent {
  uint8_t Direction = 0;    // 1: the owner wrote it; anything else: the contact
  std::string MessageText;  // UTF-8 as stored
  std::string DateText;     // as stored
};

// The first byte times 256 plus the second.
uint16_t BigEndianWord(const unsigned char* bytes);

// True when path can be opened for reading and writing and its first two
// bytes are 02 85. A folder, a missing or a read-only file is no Jimm file.
bool IsJimmFile(FileSystem* fs, const std::string& path);

// True when contact_text occurs, byte for byte, at some offset from 30 on and
// wholly inside the file. An empty text is never found. Leaves the position
// anywhere. A read failure ends the search like the end of the file: the
// caller finds it in file->status().
bool HasContactNumber(BufferedReader* file, const std::string& contact_text);

// The event records from offset 56 to the end, in file order. Reading stops
// where the next record number is not found, and drops a last record that
// the end of the file cuts short. A read failure ends the events like the
// end of the file: the caller must check file->status() before it trusts
// them.
std::vector<TJimmEvent> ReadJimmEvents(BufferedReader* file);

// The same, handing each event to on_event as it is read. The event is the
// same object every time, its texts overwritten by the next record's (so a
// file's texts are not all held at once).
void ReadJimmEvents(BufferedReader* file,
                    const std::function<void(const TJimmEvent&)>& on_event);

// What reading past missing record numbers found.
struct JimmGaps {
  size_t missing = 0;   // record numbers passed over
  size_t past_gap = 0;  // events read behind the first of them
};

// As above; with past_gaps, a record number that is not found does not end
// the reading: it goes on with the first record found behind the position
// that has a higher number, a body that lies wholly inside the file and a
// date text made of digits and separators only (so that stray bytes are not
// taken for a record). What it passed over is counted in *gaps.
void ReadJimmEvents(BufferedReader* file, bool past_gaps, JimmGaps* gaps,
                    const std::function<void(const TJimmEvent&)>& on_event);

}  // namespace tovalmere

#endif  // TOVALMERE_JIMM_JIMM_READER_H_
