// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The probe of a fuzzed file. Input: [u32 contact number][file bytes]; the
// file is named by the number in decimal.
//
// Whatever the bytes: the kind is the first four bytes (a shorter file is
// refused), an owner is found only in an ordinary history, is never the
// contact and is the sender of a record that a plain scan reads whole; a
// file probed against itself has no differing owners; nothing is written.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_env.h"
#include "history/event_io.h"
#include "history/hist_event.h"
#include "history/probe.h"
#include "platform/buffered_file.h"

using namespace tovalmere;

namespace {

// True when a record read whole from the start, back to back, was sent by
// sender.
bool SomeWholeRecordFrom(const std::string& path, int32_t sender) {
  BufferedReader file;
  FUZZ_CHECK(BufferedReader::OpenExisting(fuzz::Fs(), path, &file).ok());
  THistEvent e;
  while (ReadEventPlain(&file, &e, nullptr).complete()) {
    if (e.SenderUin == sender) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint32_t number = in.U32();
  const std::string bytes = in.Rest();
  const std::string path = fuzz::FreshFolder() + std::to_string(number);
  fuzz::PutFile(path, bytes);

  int32_t kind = 1, owner = 1;
  Status s = ProbeHistoryFile(fuzz::Fs(), path, &kind, &owner);
  if (bytes.size() < 4) {
    FUZZ_CHECK(!s.ok());
  } else {
    FUZZ_CHECK(s.ok());
    int32_t first;
    std::memcpy(&first, bytes.data(), 4);
    // Damaged at its start (a record found after first four bytes that
    // are no Marker): a history whose owner is not known.
    std::vector<fuzz::Event> events;
    FUZZ_CHECK(fuzz::CompleteEvents(path, &events));
    const bool damaged_head =
        first != kKindOrdinary && first != kKindProtected && !events.empty();
    FUZZ_CHECK(kind == (damaged_head ? kKindOrdinary : first));
    if (first != kKindOrdinary) FUZZ_CHECK(owner == 0);
    FUZZ_CHECK(owner != static_cast<int32_t>(number) || owner == 0);
    if (owner != 0) FUZZ_CHECK(SomeWholeRecordFrom(path, owner));
  }

  THistPairInfo info{};
  s = ProbeHistoryPair(fuzz::Fs(), path, path, &info);
  FUZZ_CHECK(s.ok() == (bytes.size() >= 4));
  FUZZ_CHECK(info.KindA == info.KindB && info.OwnerUinA == info.OwnerUinB);
  FUZZ_CHECK(!info.OwnersDiffer);

  std::string after;
  FUZZ_CHECK(test::ReadBytes(path, &after) && after == bytes);
  return 0;
}
