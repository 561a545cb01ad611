// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/copy_history_file.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "history/event_io.h"
#include "history/event_reader.h"
#include "history/hist_event.h"
#include "history/probe.h"
#include "history/working_file.h"
#include "platform/listing_order.h"
#include "util/text.h"

namespace tovalmere {

namespace {

// The reference file of the folder: the first entry a byte can be read from,
// if its first int32 is -1. Sets *found to false where there is none.
// *decided is the entry that decided it, empty when none did.
Status FindReferenceFile(FileSystem* fs, const std::string& folder,
                         FolderListing* listing, std::string* reference,
                         bool* found, std::string* decided) {
  *found = false;
  decided->clear();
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
    *decided = name;
    return true;
  });
  return Status::OK();
}

// Whether a file the batch holds in folder could change what the reference
// file search decided (decided: the entry that did, empty for none): one
// listed before it or under its name. A backup the batch may make is listed
// after its history's name, so it is covered too.
bool BatchMayDecide(FileSystem* fs, const GroupCommit& batch,
                    const std::string& folder, const std::string& decided) {
  bool may = false;
  batch.ForEach([&](const std::string& target, const ReplaceOptions&) {
    if (FolderOfPath(fs, target) != folder) return;
    const std::string name = LastPathPart(target, fs->Separator());
    if (decided.empty() || name == decided || ListedBefore(name, decided))
      may = true;
  });
  return may;
}

// Where a copy's new file goes when it is ready: committed at once, or
// handed to a batch with what to do once it is committed.
struct Commit {
  GroupCommit* batch = nullptr;
  // With a batch: told how the commit went, and what the copy found.
  std::function<void(const Status&, const CopyResult&)> done;
  bool* held = nullptr;
};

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
  if (got == sizeof kind) kind = TreatedKind(&file, kind);
  if (!file.status().ok()) return file.status();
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
// overwritten). A copy made event by event takes the permission bits of
// from (the byte copy has them from the platform's copy already).
ReplaceOptions CopyReplaceOptions(const Presence& there,
                                  const std::string& from = std::string()) {
  ReplaceOptions replace;
  // The copy is another file than the one it replaces.
  replace.keep_mode = false;
  replace.mode_like = from;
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
                const Presence& there, std::vector<Backup>* backups,
                const Commit& commit) {
  const std::string temp = to + kWorkingSuffix;
  Status s = fs->Copy(from, temp);
  // The platform's copy names the file that failed.
  s = s.OnSide(s.path() == from ? Status::Side::kSource
                                : Status::Side::kTarget);
  if (s.ok() && commit.batch != nullptr) {
    // The platform's copy is durable already; only its rename waits.
    FileIdentity copied;
    fs->Identity(temp, &copied);
    auto done = commit.done;
    commit.batch->AddDurable(
        temp, to, static_cast<int64_t>(copied.size), CopyReplaceOptions(there),
        [done](const Status& st, const std::vector<Backup>& made) {
          CopyResult r;
          r.backups = made;
          done(st, r);
        });
    *commit.held = true;
    return s;
  }
  if (!s.ok()) return s;  // what the copy made it removed; nothing else goes
  s = ReplaceFile(fs, temp, to, CopyReplaceOptions(there), backups);
  if (!s.ok()) fs->Remove(temp);
  return s;
}

Status EventCopy(FileSystem* fs, const std::string& from, const std::string& to,
                 int32_t contact, int32_t new_owner, const Presence& there,
                 CopyResult* result, const Commit& commit) {
  BufferedReader source;
  Status s = BufferedReader::OpenExisting(fs, from, &source);
  if (!s.ok())
    return s.OnSide(Status::Side::kSource).AtStep(Status::Step::kOpen);
  auto working = std::make_unique<WorkingFile>(fs, to, kWorkingSuffix);
  WorkingFile& out = *working;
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
  if (commit.batch != nullptr) {
    s = out.Finish();
    if (!s.ok()) return s;
    auto done = commit.done;
    commit.batch->Add(
        std::move(working), CopyReplaceOptions(there, from),
        [done, renumbered](const Status& st, const std::vector<Backup>& made) {
          CopyResult r;
          r.backups = made;
          if (st.ok()) r.renumbered = renumbered;
          done(st, r);
        });
    *commit.held = true;
    return s;
  }
  s = out.Commit(CopyReplaceOptions(there, from), &result->backups);
  if (s.ok()) result->renumbered = renumbered;
  return s;
}

Status CopyOnce(FileSystem* fs, const std::string& source_path,
                const std::string& target_folder, FolderListing* listing,
                CopyResult* result, const Commit& commit) {
  *result = CopyResult();
  const std::string name = LastPathPart(source_path, fs->Separator());
  // A name in the target that is a link is copied to where it leads.
  std::string target;
  Status resolved = fs->Resolve(target_folder + name, &target);
  if (!resolved.ok())
    return resolved.OnSide(Status::Side::kTarget).AtStep(Status::Step::kOpen);
  Presence there;
  there.exists = fs->Exists(target);
  if (there.exists) {
    Status s = fs->Identity(target, &there.identity);
    if (s.ok()) s = CheckReplaceable(fs, target);
    if (!s.ok())
      return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kCheck);
  }
  std::string reference, decided;
  bool have_reference = false;
  Status s = FindReferenceFile(fs, target_folder, listing, &reference,
                               &have_reference, &decided);
  if (s.ok() && commit.batch != nullptr &&
      BatchMayDecide(fs, *commit.batch, target_folder, decided)) {
    commit.batch->Commit();
    s = FindReferenceFile(fs, target_folder, listing, &reference,
                          &have_reference, &decided);
  }
  if (!s.ok())
    return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kList);
  if (!have_reference)
    return ByteCopy(fs, source_path, target, there, &result->backups, commit);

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
    return ByteCopy(fs, source_path, target, there, &result->backups, commit);
  }
  return EventCopy(fs, source_path, target, TextToInt(name), ref_owner, there,
                   result, commit);
}

// The attempts of a copy from first_attempt on; with a batch, the first
// of them may be left to it.
Status CopyAttempts(GroupCommit* batch, FileSystem* fs,
                    const std::string& source_path,
                    const std::string& target_folder, FolderListing* listing,
                    int first_attempt, CopyResult* result, bool* held,
                    const CopyDone& told) {
  Status s;
  for (int attempt = first_attempt;; ++attempt) {
    Commit commit;
    if (batch != nullptr && attempt == first_attempt) {
      commit.batch = batch;
      commit.held = held;
      commit.done = [=](const Status& st, const CopyResult& r) {
        if (st.ok()) {
          listing->Add(LastPathPart(source_path, fs->Separator()));
          AddBackups(fs, target_folder, r.backups, listing);
          told(st, r);
          return;
        }
        listing->Forget();
        if (!st.IsChanged() || attempt == kMaxRestarts) {
          told(st, r);
          return;
        }
        CopyResult again;
        bool again_held = false;
        const Status s2 =
            CopyAttempts(nullptr, fs, source_path, target_folder, listing,
                         attempt + 1, &again, &again_held, nullptr);
        told(s2, again);
      };
    }
    s = CopyOnce(fs, source_path, target_folder, listing, result, commit);
    if (commit.batch != nullptr && *held) return s;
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

}  // namespace

Status CopyHistoryFile(FileSystem* fs, const std::string& source_path,
                       const std::string& target_folder, CopyResult* result,
                       FolderListing* target_listing) {
  FolderListing own;
  FolderListing* listing = target_listing != nullptr ? target_listing : &own;
  bool held = false;
  return CopyAttempts(nullptr, fs, source_path, target_folder, listing, 0,
                      result, &held, nullptr);
}

Status CopyHistoryFileInto(GroupCommit* batch, FileSystem* fs,
                           const std::string& source_path,
                           const std::string& target_folder,
                           FolderListing* target_listing, CopyResult* result,
                           bool* held, CopyDone told) {
  *held = false;
  return CopyAttempts(batch, fs, source_path, target_folder, target_listing, 0,
                      result, held, told);
}

void AddBackups(FileSystem* fs, const std::string& folder,
                const std::vector<Backup>& backups, FolderListing* listing) {
  for (const Backup& b : backups) {
    if (FolderOfPath(fs, b.backup) == folder)
      listing->Add(LastPathPart(b.backup, fs->Separator()));
  }
}

}  // namespace tovalmere
