// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/add_message.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "history/event_io.h"
#include "history/fit_event_time.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "history/working_file.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace {

constexpr char kWorkingSuffix[] = ".tmp";

// A history begun with the message as its only record. It too is written
// beside its final name and then put in place, so that a crash never leaves
// a history file holding half a record.
uint8_t BeginHistory(FileSystem* fs, const std::string& path,
                     const THistEvent& event, const THistText& text) {
  WorkingFile work(fs, path, kWorkingSuffix);
  if (!work.Create().ok()) return kAddFailed;
  WriteEvent(work.file(), event, text);
  return work.Commit().ok() ? kAddNewFile : kAddFailed;
}

// Copies the events of history, which is open, into a working file with the
// new event before the first one that is not earlier, and puts the working
// file in the history's place.
uint8_t InsertEvent(FileSystem* fs, const std::string& path, BufferedReader* history,
                    const THistEvent& event, const THistText& text) {
  WorkingFile work(fs, path, kWorkingSuffix);
  if (!work.Create().ok()) return kAddFailed;
  BufferedWriter* out = work.file();

  std::unique_ptr<THistText> old_text(new THistText);
  THistEvent old;
  int64_t prev_start = -1;  // Marker offset of the event before; -1: none
  double prev_time = 0;     // the time that event was compared and written with
  bool placed = false;
  FitCache fit_cache;  // so that a run of untimed events is read once
  history->Seek(0);
  for (;;) {
    int64_t start = 0;
    int32_t got = ReadEvent(history, &old, old_text.get(), &start);
    // A record cut short ends the useful data; what follows is not copied.
    if (!IsCompleteRead(got, old)) break;
    if (MsgTypeOf(old) == kMsgUntimed) {
      // Written back with the fitted time; it stays untimed.
      old.Time = FitEventTime(history, prev_start, old.Time, prev_time, &fit_cache);
    }
    if (!placed && old.Time >= event.Time) {
      WriteEvent(out, event, text);
      placed = true;
    }
    WriteEvent(out, old, *old_text);
    prev_start = start;
    prev_time = old.Time;
  }
  if (!placed) WriteEvent(out, event, text);

  // A failed read ends the loop as the end of the file would: only a clean
  // status says the whole history was copied.
  Status s = history->status();
  KeepFirstError(&s, history->Close());
  if (!s.ok()) return kAddFailed;  // the working file goes with `work`
  return work.Commit().ok() ? kAddOk : kAddFailed;
}

}  // namespace

uint8_t AddMessage(FileSystem* fs, const std::string& history_path,
                   uint8_t event_class, int32_t sender_uin, double time,
                   const std::string& text) {
  const size_t len = std::min(text.size(), static_cast<size_t>(kMaxTextLen));
  const THistEvent event =
      NewEvent(event_class, sender_uin, time, static_cast<int32_t>(len));
  std::unique_ptr<THistText> scrambled(new THistText);
  std::memcpy(scrambled->Bytes, text.data(), len);
  ScrambleText(scrambled->Bytes, len, sender_uin);

  if (!fs->Exists(history_path)) {
    return BeginHistory(fs, history_path, event, *scrambled);
  }

  BufferedReader history;
  if (!BufferedReader::OpenExisting(fs, history_path, &history).ok()) {
    return kAddNotHistory;
  }
  int32_t kind = 0;
  size_t got = history.Read(&kind, sizeof kind);
  // The disk refusing the read says nothing about what the file is.
  if (!history.status().ok()) return kAddFailed;
  if (got < sizeof kind) return kAddNotHistory;
  if (kind == kKindProtected) return kAddOk;  // never read further or changed
  if (kind != kKindOrdinary) return kAddNotHistory;
  return InsertEvent(fs, history_path, &history, event, *scrambled);
}

}  // namespace tovalmere
