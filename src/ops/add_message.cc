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
Status BeginHistory(FileSystem* fs, const std::string& path,
                    const THistEvent& event, const THistText& text) {
  WorkingFile work(fs, path, kWorkingSuffix);
  Status s = work.Create();
  if (!s.ok()) return s;
  WriteEvent(work.file(), event, text);
  // Another program may have begun the history meanwhile.
  ReplaceOptions replace;
  replace.expect_absent = true;
  return work.Commit(replace);
}

// Copies the events of history, which is open, into a working file with the
// new event before the first one that is not earlier, and puts the working
// file in the history's place while the history is still the file read.
Status InsertEvent(FileSystem* fs, const std::string& path,
                   BufferedReader* history, const FileIdentity& read,
                   const THistEvent& event, const THistText& text,
                   std::vector<Backup>* backups) {
  WorkingFile work(fs, path, kWorkingSuffix);
  Status s = work.Create();
  if (!s.ok()) return s;
  BufferedWriter* out = work.file();

  history->Seek(0);
  LeftOutCounter left_out;
  EventReader::Options options;
  options.fit_untimed = true;
  options.reporter = &left_out;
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
  if (!s.ok())
    return s.AtStep(Status::Step::kRead);  // the working file goes with `work`
  ReplaceOptions replace;
  replace.check_identity = true;
  replace.identity = read;
  replace.keep_backup = left_out.total() > 0;
  replace.why.reason = Backup::kLeftOut;
  replace.why.damaged_bytes = left_out.damaged_bytes;
  replace.why.cut_short_bytes = left_out.cut_short_bytes;
  return work.Commit(replace, backups);
}

// One try at storing the message in the existing history.
Status AddToExisting(FileSystem* fs, const std::string& path,
                     const THistEvent& event, const THistText& text,
                     AddMessageResult* result) {
  result->outcome = Outcome::kFailed;
  FileIdentity read;
  Status s = fs->Identity(path, &read);
  if (!s.ok())
    return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kCheck);
  BufferedReader history;
  s = BufferedReader::OpenExisting(fs, path, &history);
  if (!s.ok()) {
    result->outcome = Outcome::kNotHistory;
    return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kOpen);
  }
  int32_t kind = 0;
  const size_t got = history.Read(&kind, sizeof kind);
  // The disk refusing the read says nothing about what the file is.
  if (!history.status().ok()) {
    return history.status()
        .OnSide(Status::Side::kTarget)
        .AtStep(Status::Step::kRead);
  }
  if (got < sizeof kind) {
    result->outcome = Outcome::kNotHistory;
    return NotHistoryError(path, kind, static_cast<int64_t>(got));
  }
  if (kind == kKindProtected) {
    // Never read further or changed.
    result->outcome = Outcome::kProtected;
    return Status::OK();
  }
  if (kind != kKindOrdinary) {
    result->outcome = Outcome::kNotHistory;
    return NotHistoryError(path, kind, history.Size());
  }
  s = InsertEvent(fs, path, &history, read, event, text, &result->backups);
  if (s.ok()) result->outcome = Outcome::kStored;
  return s.OnSide(Status::Side::kTarget);
}

}  // namespace

Status AddMessage(FileSystem* fs, const std::string& history_path,
                  const NewMessage& message, AddMessageResult* result) {
  result->outcome = Outcome::kFailed;
  const size_t len =
      std::min(message.text.size(), static_cast<size_t>(kMaxTextLen));
  const THistEvent event = NewEvent(message.event_class, message.sender_uin,
                                    message.time, static_cast<int32_t>(len));
  std::unique_ptr<THistText> scrambled(new THistText);
  std::memcpy(scrambled->Bytes, message.text.data(), len);
  ScrambleText(scrambled->Bytes, len, message.sender_uin);

  // "" would make a working file named ".tmp" in the current folder.
  if (history_path.empty() || history_path.back() == fs->Separator() ||
      history_path.back() == '/') {
    return Status::Invalid(history_path, "no file name")
        .OnSide(Status::Side::kTarget);
  }
  Status s;
  for (int attempt = 0;; ++attempt) {
    if (!fs->Exists(history_path)) {
      s = BeginHistory(fs, history_path, event, *scrambled);
      if (s.ok()) result->outcome = Outcome::kBegun;
    } else {
      s = AddToExisting(fs, history_path, event, *scrambled, result);
    }
    if (!s.IsChanged() || attempt == kMaxRestarts) break;
  }
  return s;
}

}  // namespace tovalmere
