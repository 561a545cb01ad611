// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/copy_history_file.h"

#include <cstring>
#include <memory>
#include <vector>

#include "history/event_io.h"
#include "history/file_util.h"
#include "history/fit_event_time.h"
#include "history/hist_event.h"
#include "history/probe.h"
#include "history/scramble.h"
#include "history/working_file.h"

namespace tovalmere {

namespace {

// The reference file of the folder: the first entry a byte can be read from,
// if its first int32 is -1. Sets *found to false where there is none.
Status FindReferenceFile(FileSystem* fs, const std::string& folder, std::string* reference,
                         bool* found) {
  *found = false;
  std::vector<std::string> names;
  Status s = fs->List(folder, &names);
  if (!s.ok()) return s;
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.') continue;
    std::unique_ptr<RawFile> file;
    if (!fs->OpenExisting(folder + name, Access::kReadWrite, Share::kReadWrite, &file).ok()) {
      continue;  // a subfolder, a locked or read-only file
    }
    char head[4];
    size_t got = 0;
    bool read = file->Read(head, sizeof head, &got).ok();
    file->Close();
    if (!read || got == 0) continue;
    int32_t kind = 0;
    if (got == sizeof head) std::memcpy(&kind, head, sizeof kind);
    if (got == sizeof head && kind == kKindOrdinary) {
      *reference = folder + name;
      *found = true;
    }
    return Status::OK();
  }
  return Status::OK();
}

// Fails unless the file at path, which exists, may be copied over: only a
// file that is no history may. The folder scan passes over a history it
// cannot open or read at that moment, which must not turn into replacing it.
Status CheckReplaceable(FileSystem* fs, const std::string& path) {
  BufferedReader file;
  Status s = BufferedReader::OpenExisting(fs, path, &file);
  if (!s.ok()) return s;
  int32_t kind = 0;
  size_t got = file.Read(&kind, sizeof kind);
  s = file.Close();
  if (!s.ok()) return s;
  if (got == sizeof kind && (kind == kKindOrdinary || kind == kKindProtected)) {
    return Status::IOError(path, "a history file is in the way");
  }
  return Status::OK();
}

// A copy that keeps the file's bytes and last-write time, put in place in
// one step.
Status ByteCopy(FileSystem* fs, const std::string& from, const std::string& to) {
  const std::string temp = to + ".tmp";
  Status s = fs->Copy(from, temp);
  if (s.ok()) s = fs->Replace(temp, to);
  if (!s.ok()) fs->Remove(temp);
  return s;
}

Status EventCopy(FileSystem* fs, const std::string& from, const std::string& to,
                 int32_t contact, int32_t new_owner, bool* changed) {
  BufferedReader source;
  Status s = BufferedReader::OpenExisting(fs, from, &source);
  if (!s.ok()) return s;
  WorkingFile out(fs, to, ".tmp");
  s = out.Create();
  if (!s.ok()) return s;
  THistEvent event;
  std::unique_ptr<THistText> text(new THistText);
  int64_t prev_pos = -1, start = -1;
  double last_fitted = 0;
  bool renumbered = false;
  FitCache fit_cache;  // so that a run of untimed events is read once
  for (;;) {
    int32_t got = ReadEvent(&source, &event, text.get(), &start);
    if (!IsCompleteRead(got, event)) break;
    if (MsgTypeOf(event) == kMsgUntimed) {
      event.Time = FitEventTime(&source, prev_pos, event.Time, last_fitted, &fit_cache);
      last_fitted = event.Time;
      SetMsgType(&event, kMsgOrdinary);
    }
    if (new_owner != 0 && event.SenderUin != new_owner && event.SenderUin != contact) {
      size_t len = static_cast<size_t>(event.TextLen);
      UnscrambleText(text->Bytes, len, event.SenderUin);
      ScrambleText(text->Bytes, len, new_owner);
      event.SenderUin = new_owner;
      renumbered = true;
    }
    WriteEvent(out.file(), event, *text);
    prev_pos = start;
  }
  s = source.Close();
  if (!s.ok()) return s;  // a failed read is not the end of the source
  s = out.Commit();
  if (s.ok()) *changed = renumbered;
  return s;
}

}  // namespace

Status CopyHistoryFile(FileSystem* fs, const std::string& source_path,
                       const std::string& target_folder, bool* changed) {
  *changed = false;
  const std::string name = LastPathPart(source_path, fs->Separator());
  const std::string target = target_folder + name;
  if (fs->Exists(target)) {
    Status s = CheckReplaceable(fs, target);
    if (!s.ok()) return s;
  }
  std::string reference;
  bool have_reference = false;
  Status s = FindReferenceFile(fs, target_folder, &reference, &have_reference);
  if (!s.ok()) return s;
  if (!have_reference) return ByteCopy(fs, source_path, target);

  int32_t ref_kind = 0, ref_owner = 0, source_kind = 0, source_owner = 0;
  s = ProbeHistoryFile(fs, reference, &ref_kind, &ref_owner);
  if (s.ok()) s = ProbeHistoryFile(fs, source_path, &source_kind, &source_owner);
  if (!s.ok()) return s;
  if (source_kind != kKindOrdinary || (ref_owner != 0 && ref_owner == source_owner)) {
    return ByteCopy(fs, source_path, target);
  }
  return EventCopy(fs, source_path, target, TextToInt(name), ref_owner, changed);
}

}  // namespace tovalmere
