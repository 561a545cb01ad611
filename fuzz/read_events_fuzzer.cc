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
#include "history/fit_event_time.h"
#include "platform/buffered_file.h"

using namespace tovalmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::FreshFolder() + "123";
  fuzz::PutFile(path, std::string(reinterpret_cast<const char*>(data), size));
  const int64_t file_size = static_cast<int64_t>(size);

  BufferedReader file;
  FUZZ_CHECK(BufferedReader::OpenExisting(fuzz::Fs(), path, &file).ok());
  std::unique_ptr<THistText> text(new THistText);
  THistEvent event;

  // Event by event, as AddMessage and the merge read.
  int64_t prev_start = -1;
  double prev_time = 0;
  for (;;) {
    const int64_t before = file.Position();
    int64_t start = -1;
    int32_t got = ReadEvent(&file, &event, text.get(), &start);
    FUZZ_CHECK(got >= 0);
    FUZZ_CHECK(start >= before && start <= file_size);
    FUZZ_CHECK(file.Position() <= file_size);
    if (!IsCompleteRead(got, event)) break;
    FUZZ_CHECK(event.Marker == kMarker);
    FUZZ_CHECK(start + got == file.Position());
    FUZZ_CHECK(file.Position() > before);
    if (MsgTypeOf(event) == kMsgUntimed) {
      const int64_t at = file.Position();
      event.Time = FitEventTime(&file, prev_start, event.Time, prev_time);
      FUZZ_CHECK(file.Position() == at);
    }
    prev_start = start;
    prev_time = event.Time;
  }
  FUZZ_CHECK(file.status().ok());

  // Plain reads, as the probe scans: no resynchronisation, and each whole
  // record moves the position by exactly its length.
  file.Seek(0);
  for (;;) {
    const int64_t before = file.Position();
    PlainRead r = ReadEventPlain(&file, &event, text.get());
    if (r != PlainRead::kWhole) break;
    FUZZ_CHECK(TextLenInRange(event.TextLen));
    FUZZ_CHECK(file.Position() == before + 37 + event.TextLen);
    FUZZ_CHECK(file.Position() <= file_size);
  }
  // The same without a text buffer, as the time fitting skips texts.
  file.Seek(0);
  for (;;) {
    const int64_t before = file.Position();
    PlainRead r = ReadEventPlain(&file, &event, nullptr);
    if (r != PlainRead::kWhole) break;
    FUZZ_CHECK(file.Position() == before + 37 + event.TextLen);
    FUZZ_CHECK(file.Position() <= file_size);
  }
  FUZZ_CHECK(file.status().ok());
  FUZZ_CHECK(file.Close().ok());
  return 0;
}
