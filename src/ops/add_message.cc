// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/add_message.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "history/event_io.h"
#include "history/event_reader.h"
#include "history/hist_event.h"
#include "history/history_files.h"
#include "history/scramble.h"
#include "history/working_file.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace {

using Outcome = AddMessageResult::Outcome;

// A history begun with the message as its only record. It too is written
// beside its final name and then put in place, so that a crash never leaves
// a history file holding half a record.
Status BeginHistory(FileSystem* fs, const std::string& path, const THistEvent& event,
                    const THistText& text) {
  WorkingFile work(fs, path, kWorkingSuffix);
  Status s = work.Create();
  if (!s.ok()) return s;
  WriteEvent(work.file(), event, text);
  return work.Commit();
}

// Copies the events of history, which is open, into a working file with the
// new event before the first one that is not earlier, and puts the working
// file in the history's place.
Status InsertEvent(FileSystem* fs, const std::string& path, BufferedFile* history,
                   const THistEvent& event, const THistText& text) {
  WorkingFile work(fs, path, kWorkingSuffix);
  Status s = work.Create();
  if (!s.ok()) return s;
  BufferedFile* out = work.file();

  history->Seek(0);
  EventReader::Options options;
  options.fit_untimed = true;
  EventReader reader(history, options);
  Event old;
  bool placed = false;
  while (reader.Next(&old)) {
    // Written back with the fitted time; it stays untimed.
    old.head.Time = old.time;
    if (!placed && old.time >= event.Time) {
      WriteEvent(out, event, text);
      placed = true;
    }
    WriteEvent(out, old.head, *old.text);
  }
  if (!placed) WriteEvent(out, event, text);

  // A failed read ends the events as the end of the file would: only a
  // clean status says the whole history was copied.
  s = history->status();
  KeepFirstError(&s, history->Close());
  if (!s.ok()) return s.AtStep(Status::Step::kRead);  // the working file goes with `work`
  return work.Commit();
}

}  // namespace

Status AddMessage(FileSystem* fs, const std::string& history_path,
                  const NewMessage& message, AddMessageResult* result) {
  result->outcome = Outcome::kFailed;
  const size_t len = std::min(message.text.size(), static_cast<size_t>(kMaxTextLen));
  const THistEvent event = NewEvent(message.event_class, message.sender_uin, message.time,
                                    static_cast<int32_t>(len));
  std::unique_ptr<THistText> scrambled(new THistText);
  std::memcpy(scrambled->Bytes, message.text.data(), len);
  ScrambleText(scrambled->Bytes, len, message.sender_uin);

  if (!fs->Exists(history_path)) {
    Status s = BeginHistory(fs, history_path, event, *scrambled);
    if (s.ok()) result->outcome = Outcome::kBegun;
    return s;
  }

  BufferedFile history;
  Status s = BufferedFile::OpenExisting(fs, history_path, &history);
  if (!s.ok()) {
    result->outcome = Outcome::kNotHistory;
    return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kOpen);
  }
  int32_t kind = 0;
  const size_t got = history.Read(&kind, sizeof kind);
  // The disk refusing the read says nothing about what the file is.
  if (!history.status().ok()) {
    return history.status().OnSide(Status::Side::kTarget).AtStep(Status::Step::kRead);
  }
  if (got < sizeof kind) {
    result->outcome = Outcome::kNotHistory;
    return NotHistoryError(history_path, kind, static_cast<int64_t>(got));
  }
  if (kind == kKindProtected) {
    // Never read further or changed.
    result->outcome = Outcome::kProtected;
    return Status::OK();
  }
  if (kind != kKindOrdinary) {
    result->outcome = Outcome::kNotHistory;
    return NotHistoryError(history_path, kind, history.Size());
  }
  s = InsertEvent(fs, history_path, &history, event, *scrambled);
  if (s.ok()) result->outcome = Outcome::kStored;
  return s.OnSide(Status::Side::kTarget);
}

}  // namespace tovalmere
