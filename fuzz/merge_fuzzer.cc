// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The two-file merge of one fuzzed input split into a source and a target.
// Input: [u32 split][mode][bytes]: the source (file 555) is the first
// split % (size + 1) bytes, the target (file 123) the rest. Mode bit 0: as
// ReNum merges (owners from the file names); else as the folder merge does
// (owners from the probe), rewriting and merging again as both do.
//
// Whatever the bytes: no working file is left; the source keeps its events
// (rewritten in order at most); a merged target is records back to back
// holding every event of the old target and as many source events as were
// counted added, while added and filtered together are all the source's
// events; every source message (class, sender after the owner change, plain
// text) is in it at least as often as in the source, since a source event is
// dropped only where a target event of its time is the same message; without
// NaN times the merged events are in time order.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_env.h"
#include "history/hist_event.h"
#include "history/probe.h"
#include "history/scramble.h"
#include "ops/merge_until_ordered.h"
#include "ops/renum.h"
#include "testing/host_calls.h"
#include "tovalmere.h"

using namespace tovalmere;

namespace {

std::map<std::string, int> Identities(const std::vector<fuzz::Event>& events) {
  std::map<std::string, int> m;
  for (const fuzz::Event& e : events) ++m[fuzz::Identity(e)];
  return m;
}

// Every identity of part occurs in whole at least as often.
bool Contains(const std::map<std::string, int>& whole,
              const std::map<std::string, int>& part) {
  for (const auto& [id, n] : part) {
    auto it = whole.find(id);
    if (it == whole.end() || it->second < n) return false;
  }
  return true;
}

// The messages of events, counted: class, sender (sent_by becoming
// sent_as) and the plain text.
std::map<std::string, int> Messages(const std::vector<fuzz::Event>& events,
                                    bool change, int32_t sent_by,
                                    int32_t sent_as) {
  std::map<std::string, int> m;
  for (const fuzz::Event& e : events) {
    std::string plain = e.text;
    UnscrambleText(&plain[0], plain.size(), e.sender);
    const int32_t sender = change && e.sender == sent_by ? sent_as : e.sender;
    ++m[std::to_string(e.event_class) + "/" + std::to_string(sender) + "/" +
        plain];
  }
  return m;
}

int32_t Kind(const std::string& bytes) {
  int32_t kind = 0;
  if (bytes.size() >= 4) std::memcpy(&kind, bytes.data(), 4);
  return kind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint32_t split = in.U32();
  const bool renum = in.Byte() & 1;
  const std::string bytes = in.Rest();
  const size_t cut = split % (bytes.size() + 1);
  const std::string old_source = bytes.substr(0, cut),
                    old_target = bytes.substr(cut);

  const std::string folder = fuzz::FreshFolder();
  const std::string source = folder + "555", target = folder + "123";
  fuzz::PutFile(source, old_source);
  fuzz::PutFile(target, old_target);
  std::vector<fuzz::Event> source_events, target_events;
  FUZZ_CHECK(fuzz::CompleteEvents(source, &source_events));
  FUZZ_CHECK(fuzz::CompleteEvents(target, &target_events));

  // A file whose first four bytes are no Marker is still a history when a
  // reader finds a record in it: one damaged at its start.
  auto ordinary = [](const std::string& bytes,
                     const std::vector<fuzz::Event>& events) {
    return bytes.size() >= 4 &&
           (Kind(bytes) == kKindOrdinary ||
            (Kind(bytes) != kKindProtected && !events.empty()));
  };
  const bool both_ordinary = ordinary(old_source, source_events) &&
                             ordinary(old_target, target_events);
  THistPairInfo info{};
  bool merged = false;
  if (renum) {
    uint8_t r = test::HostRenum(fuzz::Fs(), source, target);
    if (old_source.size() < 4 || old_target.size() < 4) {
      FUZZ_CHECK(r == TOVALMERE_RENUM_NO_FILE);
    } else if (!both_ordinary) {
      FUZZ_CHECK(r == TOVALMERE_RENUM_OK);
    } else {
      FUZZ_CHECK(r == TOVALMERE_RENUM_OK || r == TOVALMERE_RENUM_OUT_OF_ORDER);
    }
    merged = both_ordinary && r == TOVALMERE_RENUM_OK;
    if (merged) {
      // The counts are not handed out; merging the merged target with the
      // source again would not show them either. Checked below by events.
      info.AddedCount = -1;
    }
  } else {
    Status s = ProbeHistoryPair(fuzz::Fs(), source, target, &info);
    FUZZ_CHECK(s.ok() == (old_source.size() >= 4 && old_target.size() >= 4));
    if (both_ordinary) {
      MergeOutcome outcome =
          MergeUntilOrdered(fuzz::Fs(), source, target, &info);
      FUZZ_CHECK(outcome.kind != MergeOutcome::kFailed);
      FUZZ_CHECK(outcome.passes >= 1 && outcome.passes <= kMaxMergePasses);
      merged = outcome.kind == MergeOutcome::kMerged;
    }
  }

  // Besides the two files only backups, each holding what its file held
  // before the call (a later backup of the same file takes the next name).
  std::vector<std::string> names = test::NamesIn(folder);
  std::vector<std::string> files;
  for (const std::string& name : names) {
    if (name.size() >= 7 && name.compare(3, 4, ".bak") == 0) {
      FUZZ_CHECK(name.compare(0, 3, "123") == 0 ||
                 name.compare(0, 3, "555") == 0);
      continue;
    }
    files.push_back(name);
  }
  FUZZ_CHECK(files == (std::vector<std::string>{"123", "555"}));
  FUZZ_CHECK(!test::FileExists(folder + "123.bak") ||
             fuzz::BackupKept(folder, "123", old_target, true));
  FUZZ_CHECK(!test::FileExists(folder + "555.bak") ||
             fuzz::BackupKept(folder, "555", old_source, true));
  std::string now;
  std::vector<fuzz::Event> events;
  // The source is read, or put in order: its events stay.
  FUZZ_CHECK(fuzz::CompleteEvents(source, &events));
  FUZZ_CHECK(test::ReadBytes(source, &now));
  const bool source_unchanged = now == old_source;
  if (!source_unchanged) {
    FUZZ_CHECK(Identities(events) == Identities(source_events));
    // Put in order: what it held is kept, as every change to a history
    // that is not a plain sort is.
    if (fuzz::Joined(events) != fuzz::Joined(source_events) ||
        fuzz::Joined(source_events).size() < old_source.size()) {
      bool resorted = events.size() == source_events.size();
      std::map<std::string, int> records;
      for (const fuzz::Event& e : source_events) ++records[fuzz::Bytes(e)];
      for (const fuzz::Event& e : events)
        resorted = resorted && --records[fuzz::Bytes(e)] >= 0;
      if (!resorted || fuzz::Joined(source_events).size() < old_source.size()) {
        FUZZ_CHECK(test::FileExists(folder + "555.bak"));
      }
    }
  }
  if (!both_ordinary) {
    FUZZ_CHECK(now == old_source);
    FUZZ_CHECK(test::ReadBytes(target, &now) && now == old_target);
    return 0;
  }

  FUZZ_CHECK(test::ReadBytes(target, &now));
  FUZZ_CHECK(fuzz::CompleteEvents(target, &events));
  if (!merged) {
    // Given up as out of order: at most put in order.
    if (now != old_target)
      FUZZ_CHECK(Identities(events) == Identities(target_events));
    return 0;
  }
  std::string joined;
  for (const fuzz::Event& e : events) joined += fuzz::Bytes(e);
  FUZZ_CHECK(joined == now);
  // Merged: bytes of the target that were no complete event are kept.
  if (fuzz::Joined(target_events).size() < old_target.size()) {
    FUZZ_CHECK(test::FileExists(folder + "123.bak"));
  }
  FUZZ_CHECK(Contains(Identities(events), Identities(target_events)));
  FUZZ_CHECK(events.size() >= target_events.size());
  FUZZ_CHECK(events.size() <= target_events.size() + source_events.size());
  if (info.AddedCount >= 0) {
    FUZZ_CHECK(events.size() ==
               target_events.size() + static_cast<size_t>(info.AddedCount));
    FUZZ_CHECK(static_cast<size_t>(info.AddedCount + info.FilteredCount) ==
               source_events.size());
  }
  // ReNum gives the source's contact the target's number; the folder merge
  // gives the source's owner the target's.
  const std::map<std::string, int> merged_messages =
      Messages(events, false, 0, 0);
  const std::map<std::string, int> source_messages =
      renum ? Messages(source_events, true, 555, 123)
            : Messages(source_events, info.OwnersDiffer != 0, info.OwnerUinA,
                       info.OwnerUinB);
  FUZZ_CHECK(Contains(merged_messages, source_messages));
  for (const fuzz::Event& e : events) FUZZ_CHECK(e.msg_type != kMsgUntimed);
  // A time that is no number counts as out of order: the rewrite gives it
  // one before the merge, so the merged history holds numbers only, and in
  // order.
  for (const fuzz::Event& e : events) FUZZ_CHECK(!std::isnan(e.time));
  for (size_t i = 1; i < events.size(); ++i) {
    FUZZ_CHECK(events[i - 1].time <= events[i].time);
  }
  return 0;
}
