// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/copy_history_file.h"

#include <cstring>
#include <memory>
#include <vector>

#include "history/event_io.h"
#include "history/event_reader.h"
#include "history/hist_event.h"
#include "history/probe.h"
#include "history/working_file.h"
#include "util/text.h"

namespace tovalmere {

namespace {

// The reference file of the folder: the first entry a byte can be read from,
// if its first int32 is -1. Sets *found to false where there is none.
Status FindReferenceFile(FileSystem* fs, const std::string& folder,
                         FolderListing* listing, std::string* reference,
                         bool* found) {
  *found = false;
  Status s = listing->Load(fs, folder);
  if (!s.ok()) return s;
  listing->ForEach([&](const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    // A working file left by a crash may be cut short, or hold another
    // account's copy: it tells nothing of this folder's owner.
    if (IsWorkingFileName(name)) return false;
    std::unique_ptr<RawFile> file;
    if (!fs->OpenExisting(folder + name, Access::kReadWrite, Share::kReadWrite,
                          &file)
             .ok()) {
      return false;  // a subfolder, a locked or read-only file
    }
    char head[4];
    size_t got = 0;
    bool read = file->Read(head, sizeof head, &got).ok();
    file->Close();
    if (!read || got == 0) return false;
    int32_t kind = 0;
    if (got == sizeof head) std::memcpy(&kind, head, sizeof kind);
    if (got == sizeof head && kind == kKindOrdinary) {
      *reference = folder + name;
      *found = true;
    }
    return true;
  });
  return Status::OK();
}

// What was under the contact's name in the target before the copy.
struct Presence {
  bool exists = false;
  FileIdentity identity;
};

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

// How the copy replaces what is under the contact's name in the target: a
// file that is no history is kept as a backup first; where there was none,
// there must still be none (a history the host began meanwhile is not
// overwritten).
ReplaceOptions CopyReplaceOptions(const Presence& there) {
  ReplaceOptions replace;
  replace.keep_mode =
      false;  // the copy is another file than the one it replaces
  if (there.exists) {
    replace.check_identity = true;
    replace.identity = there.identity;
    replace.keep_backup = true;
    replace.why.reason = Backup::kNotHistory;
  } else {
    replace.expect_absent = true;
  }
  return replace;
}

// A copy that keeps the file's bytes and last-write time, put in place in
// one step.
Status ByteCopy(FileSystem* fs, const std::string& from, const std::string& to,
                const Presence& there, std::vector<Backup>* backups) {
  const std::string temp = to + kWorkingSuffix;
  Status s = fs->Copy(from, temp);
  // The platform's copy names the file that failed.
  s = s.OnSide(s.path() == from ? Status::Side::kSource
                                : Status::Side::kTarget);
  if (s.ok()) s = ReplaceFile(fs, temp, to, CopyReplaceOptions(there), backups);
  if (!s.ok()) fs->Remove(temp);
  return s;
}

Status EventCopy(FileSystem* fs, const std::string& from, const std::string& to,
                 int32_t contact, int32_t new_owner, const Presence& there,
                 CopyResult* result) {
  BufferedReader source;
  Status s = BufferedReader::OpenExisting(fs, from, &source);
  if (!s.ok())
    return s.OnSide(Status::Side::kSource).AtStep(Status::Step::kOpen);
  WorkingFile out(fs, to, kWorkingSuffix);
  s = out.Create();
  if (!s.ok()) return s;
  EventReader::Options options;
  options.fit_untimed = true;
  EventReader reader(&source, options);
  Event event;
  bool renumbered = false;
  while (reader.Next(&event)) {
    if (event.fitted) {
      event.head.Time = event.time;
      SetMsgType(&event.head, kMsgOrdinary);
    }
    const int32_t sender = event.head.SenderUin;
    if (new_owner != 0 && sender != new_owner && sender != contact) {
      ChangeSender(&event.head, event.text, new_owner);
      renumbered = true;
    }
    WriteEvent(out.file(), event.head, *event.text);
  }
  s = source.Close();
  // A failed read is not the end of the source.
  if (!s.ok())
    return s.OnSide(Status::Side::kSource).AtStep(Status::Step::kRead);
  s = out.Commit(CopyReplaceOptions(there), &result->backups);
  if (s.ok()) result->renumbered = renumbered;
  return s;
}

Status CopyOnce(FileSystem* fs, const std::string& source_path,
                const std::string& target_folder, FolderListing* listing,
                CopyResult* result) {
  *result = CopyResult();
  const std::string name = LastPathPart(source_path, fs->Separator());
  const std::string target = target_folder + name;
  Presence there;
  there.exists = fs->Exists(target);
  if (there.exists) {
    Status s = fs->Identity(target, &there.identity);
    if (s.ok()) s = CheckReplaceable(fs, target);
    if (!s.ok())
      return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kCheck);
  }
  std::string reference;
  bool have_reference = false;
  Status s = FindReferenceFile(fs, target_folder, listing, &reference,
                               &have_reference);
  if (!s.ok())
    return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kList);
  if (!have_reference)
    return ByteCopy(fs, source_path, target, there, &result->backups);

  int32_t ref_kind = 0, ref_owner = 0, source_kind = 0, source_owner = 0;
  s = ProbeHistoryFile(fs, reference, &ref_kind, &ref_owner)
          .OnSide(Status::Side::kTarget);
  if (s.ok()) {
    s = ProbeHistoryFile(fs, source_path, &source_kind, &source_owner)
            .OnSide(Status::Side::kSource);
  }
  if (!s.ok()) return s.AtStep(Status::Step::kCheck);
  if (source_kind != kKindOrdinary ||
      (ref_owner != 0 && ref_owner == source_owner)) {
    return ByteCopy(fs, source_path, target, there, &result->backups);
  }
  return EventCopy(fs, source_path, target, TextToInt(name), ref_owner, there,
                   result);
}

}  // namespace

Status CopyHistoryFile(FileSystem* fs, const std::string& source_path,
                       const std::string& target_folder, CopyResult* result,
                       FolderListing* target_listing) {
  FolderListing own;
  FolderListing* listing = target_listing != nullptr ? target_listing : &own;
  Status s;
  for (int attempt = 0;; ++attempt) {
    s = CopyOnce(fs, source_path, target_folder, listing, result);
    // What a failed step left in the folder is not known.
    if (!s.ok()) listing->Forget();
    if (!s.IsChanged() || attempt == kMaxRestarts) break;
  }
  if (s.ok()) {
    listing->Add(LastPathPart(source_path, fs->Separator()));
    AddBackups(fs, target_folder, result->backups, listing);
  }
  return s;
}

void AddBackups(FileSystem* fs, const std::string& folder,
                const std::vector<Backup>& backups, FolderListing* listing) {
  for (const Backup& b : backups) {
    if (FolderOfPath(fs, b.backup) == folder)
      listing->Add(LastPathPart(b.backup, fs->Separator()));
  }
}

}  // namespace tovalmere
