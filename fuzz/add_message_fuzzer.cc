// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// AddMessage into a fuzzed history file.
// Input: [flags][event class][u32 sender][f64 time][text length][text]
// [history bytes]; flags bit 0 set: the history file exists.
//
// Whatever the file held: a file that is no ordinary history is left as it
// was; an ordinary one ends up holding exactly the events a reader took
// from it, in their order, and the new message once, before the first of
// them that is later (after those of its own time). Times change only for untimed events. No
// working file is left.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_env.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "ops/add_message.h"
#include "testing/host_calls.h"

using namespace tovalmere;

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The whole file is records back to back, as the library writes them.
bool IsWholeHistory(const std::string& bytes,
                    const std::vector<fuzz::Event>& events) {
  size_t total = 0;
  for (const fuzz::Event& e : events) total += kEventHeadSize + e.text.size();
  return total == bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const bool exists = in.Byte() & 1;
  const uint8_t event_class = in.Byte();
  const int32_t sender = static_cast<int32_t>(in.U32());
  const double time = in.Double();
  const std::string text = in.Take(in.Byte());
  const std::string old_bytes = in.Rest();

  const std::string folder = fuzz::FreshFolder();
  const std::string path = folder + "123";
  std::vector<fuzz::Event> old_events;
  if (exists) {
    fuzz::PutFile(path, old_bytes);
    FUZZ_CHECK(fuzz::CompleteEvents(path, &old_events));
  }

  const uint8_t result =
      test::HostAddMessage(fuzz::Fs(), path, event_class, sender, time, text);

  // Bytes of an ordinary history that are no complete event are left out,
  // and the old file is kept for them.
  int32_t old_kind = 0;
  if (old_bytes.size() >= 4) std::memcpy(&old_kind, old_bytes.data(), 4);
  // First four bytes that are no Marker before a record a reader finds: a
  // history damaged at its start.
  const bool ordinary = old_bytes.size() >= 4 &&
                        (old_kind == kKindOrdinary ||
                         (old_kind != kKindProtected && !old_events.empty()));
  const bool left_out =
      exists && ordinary && fuzz::Joined(old_events).size() < old_bytes.size();
  FUZZ_CHECK(fuzz::BackupKept(folder, "123", old_bytes, left_out));
  std::vector<std::string> want_names{"123"};
  if (left_out) want_names.push_back("123.bak");
  FUZZ_CHECK(test::NamesIn(folder) == want_names);
  std::string new_bytes;
  FUZZ_CHECK(test::ReadBytes(path, &new_bytes));
  int32_t kind = 0;
  if (old_bytes.size() >= 4) std::memcpy(&kind, old_bytes.data(), 4);
  if (exists && !ordinary) {
    FUZZ_CHECK(result == (kind == kKindProtected ? kAddOk : kAddNotHistory));
    FUZZ_CHECK(new_bytes == old_bytes);
    return 0;
  }
  FUZZ_CHECK(result == (exists ? kAddOk : kAddNewFile));

  std::vector<fuzz::Event> events;
  FUZZ_CHECK(fuzz::CompleteEvents(path, &events));
  FUZZ_CHECK(IsWholeHistory(new_bytes, events));
  FUZZ_CHECK(events.size() == old_events.size() + 1);

  std::string stored = text;
  ScrambleText(&stored[0], stored.size(), sender);
  const fuzz::Event added{event_class, sender, time, kMsgOrdinary, stored, ""};
  // The one place the new message may stand: after every event compared
  // earlier or equal, just before the first that is later.
  size_t later = 0;
  while (later < events.size() && !(events[later].time > time)) ++later;
  FUZZ_CHECK(later > 0);
  const size_t at = later - 1;
  FUZZ_CHECK(fuzz::Identity(events[at]) == fuzz::Identity(added));
  FUZZ_CHECK(SameBits(events[at].time, time) &&
             events[at].msg_type == kMsgOrdinary);
  for (size_t i = 0; i < old_events.size(); ++i) {
    const fuzz::Event& was = old_events[i];
    const fuzz::Event& now = events[i < at ? i : i + 1];
    FUZZ_CHECK(fuzz::Identity(now) == fuzz::Identity(was));
    FUZZ_CHECK(now.msg_type == was.msg_type);
    if (was.msg_type != kMsgUntimed) FUZZ_CHECK(SameBits(now.time, was.time));
  }
  return 0;
}
