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

// What one read of a record found. Every reader of records says it so.
struct RecordRead {
  enum Kind : uint8_t {
    kNone,      // no record begins before the end of the file
    kPartHead,  // a fixed part cut short by the end: fewer than 37 bytes
    kHead,      // the whole fixed part, but not its whole text (a plain
                // read: or a TextLen outside 0..32769)
    kWhole,     // fixed part and text: a complete event
  };
  Kind kind = kNone;
  int64_t start = 0;  // offset of the record's first byte (its Marker)
  int32_t bytes = 0;  // bytes delivered, fixed part and text

  bool complete() const { return kind == kWhole; }
};

// Reads the record at the file's position. Where the bytes there do not
// begin a record (a Marker other than -1, or a TextLen outside 0..32769), it
// steps forward one byte at a time until they do, passing over damaged or
// foreign bytes. Only a kWhole read is an event; anything else ends the
// file's events (a record cut short by the end of the file, or no record
// start before it). A fixed part cut short is kPartHead only when it begins
// with a Marker; its text is not read.
// A read failure of the file ends the data like the end of the file; the
// caller finds it in file->status().
RecordRead ReadEvent(BufferedReader* file, THistEvent* event, THistText* text);

// Writes the fixed part and the first TextLen bytes of text (none when
// TextLen is outside 0..32769). A failure is kept in file->status().
void WriteEvent(BufferedWriter* file, const THistEvent& event,
                const THistText& text);

// Gives an event another sender: the number changes and the text is
// scrambled again for the new key, so that it reads as before.
void ChangeSender(THistEvent* event, THistText* text, int32_t new_sender);

// Reads the fixed part at the position and its text (into text when given;
// skipped over when text is null), without resynchronisation: kPartHead,
// kHead or kWhole. The probe and the time fitting read so.
RecordRead ReadEventPlain(BufferedReader* file, THistEvent* event,
                          THistText* text);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_EVENT_IO_H_
