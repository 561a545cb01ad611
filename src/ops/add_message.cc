// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/add_message.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "history/event_io.h"
#include "history/event_reader.h"
#include "history/hist_event.h"
#include "history/history_files.h"
#include "history/replacement.h"
#include "history/scramble.h"
#include "history/turn.h"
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

// What the read that proves a large history clean takes at a time: a
// quarter of the calls, and a tenth less time, than the reader's usual
// buffer.
constexpr size_t kWalkReadSize = 256 * 1024;

// Whether the copy would write exactly the history's bytes followed by the
// new record: every byte of it belongs to a complete event, none is untimed
// (the copy would write its fitted time) and none is later than the new
// event. Reads only as far as it takes to tell; false also when the
// read fails (the copy then meets the failure itself). On true, *clean says
// what the read found.
bool EndsEarlierAndClean(BufferedReader* history, const FileIdentity& read,
                         const THistEvent& event, CleanHistory* clean) {
  clean->identity = read;
  clean->latest = -std::numeric_limits<double>::infinity();
  // A clean history is a run of records from its first byte to its last,
  // each a fixed part the reader takes for a record start followed by its
  // whole text: anything else the reader would leave out in part. Only the
  // fixed parts are looked at; the texts are stepped over. They are walked
  // in place, as many as the reader's buffer holds whole at a time: with a
  // call and a copy for each (a 50 MB history has some 400,000) the walk
  // cost as much as the reading.
  const int64_t size = history->Size();
  if (size > static_cast<int64_t>(BufferedReader::kBufferSize))
    history->SetReadSize(kWalkReadSize);
  double latest = clean->latest;
  int64_t last_offset = 0;
  int64_t pos = 0;
  while (pos < size) {
    history->Seek(pos);
    const char* bytes = nullptr;
    const size_t held = history->Peek(kEventHeadSize, &bytes);
    // Bytes past the size read at first (the file grew meanwhile) are not
    // looked at, as a history that ends within a fixed part is not clean.
    const size_t span =
        static_cast<size_t>(std::min(static_cast<int64_t>(held), size - pos));
    if (span < kEventHeadSize) return false;
    size_t last = 0;
    size_t at = 0;
    while (at + kEventHeadSize <= span) {
      THistEvent head;
      std::memcpy(&head, bytes + at, kEventHeadSize);
      if (head.Marker != kMarker || !TextLenInRange(head.TextLen) ||
          MsgTypeOf(head) == kMsgUntimed || head.Time > event.Time) {
        return false;
      }
      const int64_t end =
          pos + static_cast<int64_t>(at + kEventHeadSize) + head.TextLen;
      if (end > size) return false;
      if (head.Time > latest) latest = head.Time;
      last = at;
      at = static_cast<size_t>(end - pos);
    }
    last_offset = pos + static_cast<int64_t>(last);
    std::memcpy(&clean->last_head, bytes + last, kEventHeadSize);
    pos += static_cast<int64_t>(at);
  }
  clean->latest = latest;
  clean->last_offset = last_offset;
  return history->status().ok();
}

enum class Known { kUnknown, kLast, kNotLast };

// The same told from what an earlier read proved, if the history is still
// the file it read then: only its last record's fixed part is read again.
Known FromEarlierRead(CleanHistoryCache* cache, const std::string& path,
                      BufferedReader* history, const FileIdentity& read,
                      const THistEvent& event, CleanHistory* clean) {
  if (cache == nullptr || !cache->Find(path, clean)) return Known::kUnknown;
  THistEvent head;
  history->Seek(clean->last_offset);
  const bool same = clean->identity == read &&
                    history->Size() == static_cast<int64_t>(read.size) &&
                    history->Read(&head, sizeof head) == sizeof head &&
                    std::memcmp(&head, &clean->last_head, sizeof head) == 0 &&
                    clean->last_offset + static_cast<int64_t>(kEventHeadSize) +
                            head.TextLen ==
                        history->Size();
  if (!same) {
    cache->Forget(path);
    return Known::kUnknown;
  }
  return clean->latest > event.Time ? Known::kNotLast : Known::kLast;
}

// The record with its Marker 0, as the first of an append's two steps
// writes it.
std::string UnmarkedRecord(const THistEvent& event, const THistText& text) {
  const size_t text_len = static_cast<size_t>(event.TextLen);
  std::string record(kEventHeadSize + text_len, '\0');
  THistEvent head = event;
  head.Marker = 0;
  std::memcpy(&record[0], &head, kEventHeadSize);
  std::memcpy(&record[kEventHeadSize], text.Bytes, text_len);
  return record;
}

// Whether a reader that looks past the Marker 0 of a record cut off between
// an append's steps could find a Marker in it (a text may be made to hold a
// whole record): such a message goes in by the copy.
bool HidesAMarker(const std::string& unmarked_record) {
  return unmarked_record.find("\xFF\xFF\xFF\xFF") != std::string::npos;
}

// Disks write a sector of this size, or one larger, whole or not at all.
constexpr uint64_t kAtomicSector = 512;

bool InOneSector(uint64_t offset, size_t size) {
  return offset / kAtomicSector == (offset + size - 1) / kAtomicSector;
}

// Adds the record (UnmarkedRecord) at the end of history, which is open
// and was read as read, and makes it durable. A record that lies within one
// disk sector goes in one write and one sync: the disk writes a sector whole
// or not at all, so a cut leaves the old bytes, the record, or (where the
// file system logged the new size before the data) zeros in which no record
// begins. A longer record goes in two steps, each synced: first the whole
// record with its Marker left 0, then the Marker. A cut between them or before
// leaves at the end bytes in which no record begins (a reader leaves them out,
// and the next change keeps them in a backup), never a record whose text is
// partly missing. On failure the file is cut back to its old length.
Status AppendEvent(FileSystem* fs, const std::string& path,
                   BufferedReader* history, const FileIdentity& read,
                   const std::string& record, FileIdentity* written) {
  std::unique_ptr<RawFile> file = history->Release();
  if (!file) return history->status().AtStep(Status::Step::kRead);
  // Readers of ours share the history's lock while they read: none sees
  // the record half made, and no other append comes between the check and
  // the write, whatever name it gives the file by.
  Status s = file->Lock(FileLock::kExclusive);
  if (!s.ok()) return s.AtStep(Status::Step::kCheck);
  // Another program of ours puts its working files in place under this lock,
  // so none can swap the history out between the check and the write.
  const std::unique_ptr<FolderLock> lock =
      fs->LockFolder(FolderOfPath(fs, path));
  FileIdentity open_now, named_now;
  s = file->Identity(&open_now);
  if (s.ok()) s = fs->Identity(path, &named_now);
  if (!s.ok()) return s.AtStep(Status::Step::kCheck);
  if (open_now != read || named_now != read) {
    return Status::Changed(path, "changed by another program meanwhile")
        .AtStep(Status::Step::kCheck);
  }

  s = file->Seek(read.size);
  if (InOneSector(read.size, record.size())) {
    std::string marked = record;
    std::memcpy(&marked[0], &kMarker, sizeof kMarker);
    if (s.ok()) s = file->Write(marked.data(), marked.size());
    if (s.ok()) s = file->Sync();
  } else {
    if (s.ok()) s = file->Write(record.data(), record.size());
    if (s.ok()) s = file->Sync();
    if (s.ok()) s = file->Seek(read.size);
    if (s.ok())
      s = file->Write(reinterpret_cast<const char*>(&kMarker), sizeof kMarker);
    if (s.ok()) s = file->SyncData();
  }
  if (!s.ok()) {
    // Nothing of the message stays: the Marker is taken back first, so
    // that should the cut fail too, what is left begins no record.
    const int32_t none = 0;
    if (file->Seek(read.size).ok())
      file->Write(reinterpret_cast<const char*>(&none), sizeof none);
    file->Truncate(read.size);
    file->Sync();
    file->Close();
    return s.AtStep(Status::Step::kWrite);
  }
  // The record is on the disk: a failed close takes nothing from it, and
  // a failure reported now would have the caller store it twice.
  if (!file->Identity(written).ok()) *written = FileIdentity();
  file->Close();
  return Status::OK();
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
    if (!placed && old.time > event.Time) {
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
                     const AddMessageOptions& options,
                     AddMessageResult* result) {
  result->outcome = Outcome::kFailed;
  result->appended = false;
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
  CleanHistory remembered;
  size_t got = 0;
  if (options.append_in_place && options.cache != nullptr &&
      options.cache->Find(path, &remembered) && remembered.identity == read) {
    // Still the file an earlier read found to be a clean history: its first
    // bytes need not be read again (what is left to check is its end).
    kind = kKindOrdinary;
    got = sizeof kind;
  } else {
    got = history.Read(&kind, sizeof kind);
  }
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
  // A history damaged at its start is copied like one damaged elsewhere.
  if (TreatedKind(&history, kind) != kKindOrdinary) {
    result->outcome = Outcome::kNotHistory;
    return NotHistoryError(path, kind, history.Size());
  }
  const std::string record = UnmarkedRecord(event, text);
  if (options.append_in_place && !HidesAMarker(record)) {
    CleanHistory clean;
    Known known =
        FromEarlierRead(options.cache, path, &history, read, event, &clean);
    if (known == Known::kUnknown) {
      known = EndsEarlierAndClean(&history, read, event, &clean)
                  ? Known::kLast
                  : Known::kNotLast;
    }
    if (known == Known::kLast) {
      FileIdentity written;
      s = AppendEvent(fs, path, &history, read, record, &written);
      if (s.ok()) {
        result->outcome = Outcome::kStored;
        result->appended = true;
        if (options.cache != nullptr) {
          // A time that is no number is never the latest.
          if (event.Time > clean.latest) clean.latest = event.Time;
          clean.identity = written;
          clean.last_offset = static_cast<int64_t>(read.size);
          clean.last_head = event;
          options.cache->Remember(path, clean);
        }
      }
      return s.OnSide(Status::Side::kTarget);
    }
  }
  if (options.cache != nullptr) options.cache->Forget(path);
  s = InsertEvent(fs, path, &history, read, event, text, &result->backups);
  if (s.ok()) result->outcome = Outcome::kStored;
  return s.OnSide(Status::Side::kTarget);
}

}  // namespace

Status AddMessage(FileSystem* fs, const std::string& history_path,
                  const NewMessage& message, AddMessageResult* result) {
  return AddMessage(fs, history_path, message, AddMessageOptions(), result);
}

Status AddMessage(FileSystem* fs, const std::string& history_path,
                  const NewMessage& message, const AddMessageOptions& options,
                  AddMessageResult* result) {
  result->outcome = Outcome::kFailed;
  result->appended = false;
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
  // A history kept under a link is changed where the link leads.
  std::string path;
  Status s = fs->Resolve(history_path, &path);
  if (!s.ok()) {
    return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kOpen);
  }
  for (int attempt = 0;; ++attempt) {
    if (!fs->Exists(path)) {
      s = BeginHistory(fs, path, event, *scrambled);
      if (s.ok()) result->outcome = Outcome::kBegun;
    } else {
      // Another program of ours changing the history is waited for, and
      // the history read afresh after it.
      std::unique_ptr<TurnLock> turn;
      s = TakeHistoryTurn(fs, path, &turn);
      if (!s.ok()) return s;
      s = AddToExisting(fs, path, event, *scrambled, options, result);
    }
    if (!s.IsChanged() || attempt == kMaxRestarts) break;
  }
  return s;
}

}  // namespace tovalmere
