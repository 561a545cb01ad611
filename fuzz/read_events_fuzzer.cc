// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Reads a history event by event, the way every operation does: ReadEvent
// with resynchronisation, time fitting of untimed events, and the plain
// reads of the probe. Whatever the bytes, every read stays inside the file,
// every complete record is where ReadEvent says it began, reading always
// moves on, and fitting leaves the position where it was.

#include <cstdint>
#include <memory>

#include "fuzz/fuzz_env.h"
#include "history/event_io.h"
#include "history/event_reader.h"
#include "history/fit_event_time.h"
#include "platform/buffered_file.h"

using namespace tovalmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::FreshFolder() + "123";
  fuzz::PutFile(path, std::string(reinterpret_cast<const char*>(data), size));
  const int64_t file_size = static_cast<int64_t>(size);

  BufferedFile file;
  FUZZ_CHECK(BufferedFile::OpenExisting(fuzz::Fs(), path, &file).ok());
  std::unique_ptr<THistText> text(new THistText);
  THistEvent event;

  // Event by event, as every operation reads: events and left-out
  // stretches follow each other without gap or overlap to the end of the
  // file, and fitting never moves the reader.
  struct Cover : Reporter {
    void LeftOutBytes(const LeftOut& l) override {
      FUZZ_CHECK(l.offset == at && l.length > 0);
      // Trailing bytes may only be followed by a cut-short record, and that
      // by nothing.
      FUZZ_CHECK(!cut_short && !(trailing && l.kind != LeftOut::kCutShort));
      at += l.length;
      trailing = trailing || l.kind == LeftOut::kTrailing;
      cut_short = l.kind == LeftOut::kCutShort;
      ended = l.kind != LeftOut::kDamage;
    }
    int64_t at = 0;
    bool ended = false;
    bool trailing = false;
    bool cut_short = false;
  } cover;
  EventReader::Options options;
  options.fit_untimed = true;
  options.reporter = &cover;
  EventReader reader(&file, options);
  Event e;
  while (reader.Next(&e)) {
    FUZZ_CHECK(!cover.ended);
    FUZZ_CHECK(e.offset == cover.at && e.offset >= e.read_from);
    FUZZ_CHECK(e.head.Marker == kMarker && TextLenInRange(e.head.TextLen));
    FUZZ_CHECK(e.offset + e.length() == file.Position());
    FUZZ_CHECK(e.fitted == (MsgTypeOf(e.head) == kMsgUntimed));
    cover.at += e.length();
  }
  FUZZ_CHECK(reader.status().ok());
  FUZZ_CHECK(cover.at == file_size);

  // Plain reads, as the probe scans: no resynchronisation, and each whole
  // record moves the position by exactly its length.
  file.Seek(0);
  for (;;) {
    const int64_t before = file.Position();
    RecordRead::Kind r = ReadEventPlain(&file, &event, text.get()).kind;
    if (r != RecordRead::kWhole) break;
    FUZZ_CHECK(TextLenInRange(event.TextLen));
    FUZZ_CHECK(file.Position() == before + 37 + event.TextLen);
    FUZZ_CHECK(file.Position() <= file_size);
  }
  // The same without a text buffer, as the time fitting skips texts.
  file.Seek(0);
  for (;;) {
    const int64_t before = file.Position();
    RecordRead::Kind r = ReadEventPlain(&file, &event, nullptr).kind;
    if (r != RecordRead::kWhole) break;
    FUZZ_CHECK(file.Position() == before + 37 + event.TextLen);
    FUZZ_CHECK(file.Position() <= file_size);
  }
  FUZZ_CHECK(file.status().ok());
  FUZZ_CHECK(file.Close().ok());
  return 0;
}
