// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The rewrite of a fuzzed history. Input: the file's bytes.
//
// Whatever the bytes: the rewritten file is records back to back, the
// complete events a reader took from the old file, each once, with every
// byte but its Time unchanged; when the old times were ordered the file is
// those events byte for byte, and when they were ordinary numbers the new
// times are ordered; where no time changed the events are sorted by time with
// equal times in the old file's order. No working file is left.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_env.h"
#include "history/hist_event.h"
#include "history/rewrite.h"

using namespace tovalmere;

namespace {

// Everything of a record but its Time.
std::string Timeless(const fuzz::Event& e) {
  return e.head.substr(0, 9) + e.head.substr(17) + e.text;
}

bool Ordered(const std::vector<fuzz::Event>& events) {
  for (size_t i = 1; i < events.size(); ++i) {
    if (!(events[i - 1].time <= events[i].time)) return false;
  }
  return true;
}

// Times whose midpoints and one-hour steps cannot overflow or be NaN.
bool Tame(const std::vector<fuzz::Event>& events) {
  for (const fuzz::Event& e : events) {
    if (!std::isfinite(e.time) || std::fabs(e.time) > 1e300) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string old_bytes(reinterpret_cast<const char*>(data), size);
  const std::string folder = fuzz::FreshFolder();
  const std::string path = folder + "123";
  fuzz::PutFile(path, old_bytes);
  std::vector<fuzz::Event> old_events;
  FUZZ_CHECK(fuzz::CompleteEvents(path, &old_events));

  FUZZ_CHECK(RewriteHistoryInOrder(fuzz::Fs(), path).ok());

  std::vector<std::string> names = test::NamesIn(folder);
  names.erase(std::remove(names.begin(), names.end(), "123.bak"), names.end());
  FUZZ_CHECK(names == std::vector<std::string>{"123"});
  std::string new_bytes;
  std::vector<fuzz::Event> events;
  FUZZ_CHECK(test::ReadBytes(path, &new_bytes));
  FUZZ_CHECK(fuzz::CompleteEvents(path, &events));
  std::string joined;
  for (const fuzz::Event& e : events) joined += fuzz::Bytes(e);
  FUZZ_CHECK(joined == new_bytes);

  FUZZ_CHECK(events.size() == old_events.size());
  std::map<std::string, int> count;
  for (const fuzz::Event& e : old_events) ++count[Timeless(e)];
  for (const fuzz::Event& e : events) FUZZ_CHECK(--count[Timeless(e)] >= 0);

  bool all_finite = true;
  for (const fuzz::Event& e : old_events)
    all_finite = all_finite && std::isfinite(e.time);
  if (Ordered(old_events) && all_finite) {
    std::string old_joined;
    for (const fuzz::Event& e : old_events) old_joined += fuzz::Bytes(e);
    FUZZ_CHECK(new_bytes == old_joined);
  }
  if (Tame(old_events)) FUZZ_CHECK(Ordered(events));
  // A time that is no number never stays, nor spreads: with finite times
  // far from overflow (the repair's midpoints of huge times may), every
  // time comes out a number.
  bool finite_tame = true;
  for (const fuzz::Event& e : old_events) {
    finite_tame =
        finite_tame && !(std::isfinite(e.time) && std::fabs(e.time) > 1e300);
  }
  if (finite_tame) {
    for (const fuzz::Event& e : events) FUZZ_CHECK(std::isfinite(e.time));
  }

  // The old file is kept when bytes were left out or a time was changed:
  // when the records are not the old ones, reordered at most.
  std::map<std::string, int> records;
  for (const fuzz::Event& e : old_events) ++records[fuzz::Bytes(e)];
  for (const fuzz::Event& e : events) --records[fuzz::Bytes(e)];
  bool same_records = true;
  for (const auto& r : records) same_records = same_records && r.second == 0;
  if (same_records) {
    std::vector<fuzz::Event> sorted = old_events;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const fuzz::Event& a, const fuzz::Event& b) {
                       return a.time < b.time;
                     });
    FUZZ_CHECK(fuzz::Joined(sorted) == new_bytes);
  }
  const bool left_out = fuzz::Joined(old_events).size() < old_bytes.size();
  FUZZ_CHECK(
      fuzz::BackupKept(folder, "123", old_bytes, left_out || !same_records));
  return 0;
}
