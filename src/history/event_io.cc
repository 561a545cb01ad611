// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/event_io.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "history/scramble.h"

namespace tovalmere {

THistEvent NewEvent(uint8_t event_class, int32_t sender, double time,
                    int32_t text_len) {
  THistEvent e;
  std::memset(&e, 0, sizeof e);
  e.Marker = kMarker;
  e.EventClass = event_class;
  e.SenderUin = sender;
  e.Time = time;
  e.ExtraSize = 12;
  e.ExtraTag = 1;
  e.ExtraLen = 4;
  e.MsgType = kMsgOrdinary;
  e.TextLen = text_len;
  return e;
}

namespace {

// A window that can begin a record.
bool IsRecordStart(const THistEvent& e) {
  return e.Marker == kMarker && TextLenInRange(e.TextLen);
}

// The same test on 37 bytes as they lie in the file.
bool IsRecordStartAt(const char* bytes) {
  int32_t marker, text_len;
  std::memcpy(&marker, bytes, sizeof marker);
  std::memcpy(&text_len, bytes + offsetof(THistEvent, TextLen),
              sizeof text_len);
  return marker == kMarker && TextLenInRange(text_len);
}

// The first offset from `from` on at which stepping one byte at a time
// would stop: a window that begins a record, or one that reaches the end of
// the file. Windows are tested where they lie in the read buffer, and only
// at 0xFF bytes, since every record starts with one; an offset is passed
// over only when its whole window was seen and begins no record. A read
// failure stops the search where it happened; the window read there fails
// too.
int64_t NextRecordStart(BufferedReader* file, int64_t from) {
  for (;;) {
    const int64_t last_inside =
        file->Size() - static_cast<int64_t>(kEventHeadSize);
    if (from >= last_inside) return from;
    file->Seek(from);
    const char* bytes = nullptr;
    size_t held = file->Peek(kEventHeadSize, &bytes);
    if (held < kEventHeadSize) return from;
    // Offsets whose whole window is in the buffer and ends before the end
    // of the file.
    const size_t span = static_cast<size_t>(std::min<int64_t>(
        static_cast<int64_t>(held - kEventHeadSize + 1), last_inside - from));
    for (size_t i = 0; i < span; ++i) {
      const void* hit = std::memchr(bytes + i, 0xFF, span - i);
      if (hit == nullptr) break;
      i = static_cast<size_t>(static_cast<const char*>(hit) - bytes);
      if (IsRecordStartAt(bytes + i)) return from + static_cast<int64_t>(i);
    }
    from += static_cast<int64_t>(span);
  }
}

}  // namespace

RecordRead ReadEvent(BufferedReader* file, THistEvent* event, THistText* text) {
  std::memset(event, 0, sizeof *event);
  RecordRead r;
  int64_t start = file->Position();
  size_t n = file->Read(event, kEventHeadSize);
  while (!IsRecordStart(*event) && !file->AtEnd() && file->status().ok()) {
    // The window one byte further on, or the next one that can matter.
    start = NextRecordStart(file, start + 1);
    file->Seek(start);
    std::memset(event, 0, sizeof *event);
    n = file->Read(event, kEventHeadSize);
  }
  r.start = start;
  if (n < kEventHeadSize) {
    // A cut-short fixed part is never an event; its text is not read.
    if (event->Marker == kMarker) {
      r.kind = RecordRead::kPartHead;
      r.bytes = static_cast<int32_t>(n);
    }
    return r;
  }
  if (!IsRecordStart(*event)) return r;
  size_t m = 0;
  if (event->TextLen > 0)
    m = file->Read(text->Bytes, static_cast<size_t>(event->TextLen));
  r.bytes = static_cast<int32_t>(n + m);
  r.kind = m == static_cast<size_t>(event->TextLen) ? RecordRead::kWhole
                                                    : RecordRead::kHead;
  return r;
}

void WriteEvent(BufferedWriter* file, const THistEvent& event,
                const THistText& text) {
  file->Append(&event, kEventHeadSize);
  if (event.TextLen > 0 && TextLenInRange(event.TextLen)) {
    file->Append(text.Bytes, static_cast<size_t>(event.TextLen));
  }
}

void ChangeSender(THistEvent* event, THistText* text, int32_t new_sender) {
  const size_t len = static_cast<size_t>(event->TextLen);
  UnscrambleText(text->Bytes, len, event->SenderUin);
  ScrambleText(text->Bytes, len, new_sender);
  event->SenderUin = new_sender;
}

RecordRead ReadEventPlain(BufferedReader* file, THistEvent* event,
                          THistText* text) {
  std::memset(event, 0, sizeof *event);
  RecordRead r;
  r.start = file->Position();
  const size_t n = file->Read(event, kEventHeadSize);
  r.bytes = static_cast<int32_t>(n);
  if (n < kEventHeadSize) {
    r.kind = RecordRead::kPartHead;
    return r;
  }
  r.kind = RecordRead::kHead;
  if (!TextLenInRange(event->TextLen)) return r;
  const size_t len = static_cast<size_t>(event->TextLen);
  if (len == 0) {
    r.kind = RecordRead::kWhole;
    return r;
  }
  if (text != nullptr) {
    const size_t m = file->Read(text->Bytes, len);
    r.bytes += static_cast<int32_t>(m);
    if (m == len) r.kind = RecordRead::kWhole;
    return r;
  }
  if (file->Size() - file->Position() < event->TextLen) {
    r.bytes += static_cast<int32_t>(file->Size() - file->Position());
    file->Seek(file->Size());
    return r;
  }
  file->Seek(file->Position() + event->TextLen);
  if (file->status().ok()) {
    r.kind = RecordRead::kWhole;
    r.bytes += event->TextLen;
  }
  return r;
}

}  // namespace tovalmere
