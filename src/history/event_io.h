// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Moving event records between an open history file and memory.

#ifndef TOVALMERE_HISTORY_EVENT_IO_H_
#define TOVALMERE_HISTORY_EVENT_IO_H_

#include <cstdint>

#include "history/hist_event.h"
#include "platform/buffered_file.h"

namespace tovalmere {

// Reads the record at the file's position. Where the bytes there do not
// begin a record (a Marker other than -1, or a TextLen outside 0..32769), it
// steps forward one byte at a time until they do, passing over damaged or
// foreign bytes. Returns the bytes delivered, fixed part and text, not
// counting the bytes passed over: TextLen + 37 for a complete record; 0 when
// no record start was found before the end; anything else for a record cut
// short by the end of the file (including a fixed part of fewer than 37
// bytes, whose text is then not read). Only a result of TextLen + 37 that is
// not 0 is a complete event; see IsCompleteRead.
// If record_start is given it receives the offset of the Marker found.
// A read failure of the file ends the data like the end of the file; the
// caller finds it in file->status().
int32_t ReadEvent(BufferedReader* file, THistEvent* event, THistText* text,
                  int64_t* record_start = nullptr);

inline bool IsCompleteRead(int32_t result, const THistEvent& event) {
  return result != 0 && TextLenInRange(event.TextLen) &&
         result == event.TextLen + static_cast<int32_t>(kEventHeadSize);
}

// Writes the fixed part and the first TextLen bytes of text (none when
// TextLen is outside 0..32769). A failure is kept in file->status().
void WriteEvent(BufferedWriter* file, const THistEvent& event, const THistText& text);

// What a plain read of one record, without resynchronisation, found.
enum class PlainRead {
  kShort,  // fewer than 37 bytes of fixed part: no event at all
  kHead,   // the fixed part, but not its whole text (or TextLen out of range)
  kWhole,  // fixed part and text
};

// Reads the fixed part at the position and its text (into text when given;
// skipped over when text is null). The probe and the time fitting read so.
PlainRead ReadEventPlain(BufferedReader* file, THistEvent* event, THistText* text);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_EVENT_IO_H_
