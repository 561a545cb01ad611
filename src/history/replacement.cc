// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/replacement.h"

namespace tovalmere {

std::string FreeBackupName(FileSystem* fs, const std::string& path) {
  std::string name = path + ".bak";
  for (int n = 1; fs->Exists(name); ++n)
    name = path + ".bak" + std::to_string(n);
  return name;
}

bool HistoryOfBackup(const std::string& backup, std::string* history) {
  const size_t at = backup.rfind(".bak");
  if (at == std::string::npos || at == 0) return false;
  for (size_t i = at + 4; i < backup.size(); ++i) {
    if (backup[i] < '0' || backup[i] > '9') return false;
  }
  *history = backup.substr(0, at);
  return true;
}

namespace {

using Step = Status::Step;

// Whether the files at a and b hold the same bytes; false when either
// cannot be read.
bool SameBytes(FileSystem* fs, const std::string& a, const std::string& b) {
  FileIdentity ia, ib;
  if (!fs->Identity(a, &ia).ok() || !fs->Identity(b, &ib).ok()) return false;
  // One file under two names; only where the layer tells files apart
  // (an index of 0 tells nothing).
  if (ia == ib && ia.index != 0) return true;
  if (ia.size != ib.size) return false;
  std::unique_ptr<RawFile> fa, fb;
  if (!fs->OpenExisting(a, Access::kRead, Share::kReadWrite, &fa).ok() ||
      !fs->OpenExisting(b, Access::kRead, Share::kReadWrite, &fb).ok()) {
    return false;
  }
  std::string ba(64 * 1024, '\0'), bb(64 * 1024, '\0');
  for (;;) {
    size_t ga = 0, gb = 0;
    if (!fa->Read(&ba[0], ba.size(), &ga).ok() ||
        !fb->Read(&bb[0], bb.size(), &gb).ok() || ga != gb ||
        ba.compare(0, ga, bb, 0, gb) != 0) {
      return false;
    }
    if (ga == 0) return true;
  }
}

// A backup of path that already holds its bytes, as a run stopped after
// keeping it and before replacing path leaves one: the rerun keeps that
// one rather than a second. Empty when there is none.
std::string BackupHolding(FileSystem* fs, const std::string& path) {
  std::string name = path + ".bak";
  for (int n = 1; fs->Exists(name); ++n) {
    if (SameBytes(fs, path, name)) return name;
    name = path + ".bak" + std::to_string(n);
  }
  return std::string();
}

Status Target(const Status& s, Step step) {
  return s.OnSide(Status::Side::kTarget).AtStep(step);
}

Status ChangedMeanwhile(const std::string& target) {
  return Target(Status::Changed(target, "changed by another program meanwhile"),
                Step::kCheck);
}

// Swaps working in for target where the system can, and checks that the
// file swapped out is the one read; when it is not, another program's
// content is swapped back and nothing is lost, and the call fails with
// Status::Changed. *swapped tells whether the swap could be tried at all.
Status SwapIfSame(FileSystem* fs, const std::string& working,
                  const std::string& target, const FileIdentity& read,
                  bool unsynced, bool* swapped) {
  *swapped = false;
  if (!fs->SwapsFiles()) return Status::OK();
  Status s = unsynced ? fs->ExchangeUnsynced(working, target)
                      : fs->Exchange(working, target);
  if (s.IsNotSupported()) return Status::OK();
  if (!s.ok()) return Target(s, Step::kReplace);
  *swapped = true;
  FileIdentity out;
  const Status told = fs->Identity(working, &out);
  if (told.ok() && out == read) {
    // The old content, carried over (or kept as the backup): it goes. Should
    // that fail, it stays beside the history as a working file would.
    fs->Remove(working);
    return Status::OK();
  }
  // Not the file read, or not known to be: it goes back.
  s = fs->Exchange(working, target);
  if (!s.ok()) {
    // It stays under the working file's name, which a failed change
    // removes: it goes to a backup name instead.
    fs->Replace(working, FreeBackupName(fs, target));
  }
  return told.ok() ? ChangedMeanwhile(target) : Target(told, Step::kCheck);
}

Status Put(FileSystem* fs, const std::string& working,
           const std::string& target, const ReplaceOptions& options) {
  return options.unsynced ? fs->ReplaceUnsynced(working, target)
                          : fs->Replace(working, target);
}

}  // namespace

std::string FolderOfPath(FileSystem* fs, const std::string& path) {
  const size_t at = path.find_last_of(fs->Separator() == '/' ? "/" : "/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

Status ReplaceFile(FileSystem* fs, const std::string& working,
                   const std::string& target, const ReplaceOptions& options,
                   std::vector<Backup>* made) {
  // Every step by name below, from the checks to the removal of what was
  // swapped out, happens while no other program of ours does the same in
  // this folder.
  const std::unique_ptr<FolderLock> lock =
      fs->LockFolder(FolderOfPath(fs, target));
  if (options.check_working) {
    FileIdentity now;
    Status s = fs->Identity(working, &now);
    if (!s.ok()) return Target(s, Step::kCheck);
    if (now != options.working) {
      return Target(
          Status::Changed(working, "taken by another program meanwhile"),
          Step::kCheck);
    }
  }
  const bool replacing = fs->Exists(target);
  if (options.expect_absent && replacing) return ChangedMeanwhile(target);
  const std::string like = !options.mode_like.empty() ? options.mode_like
                           : replacing && options.keep_mode ? target
                                                            : std::string();
  if (!like.empty() && options.open_working != nullptr) {
    Status s = options.open_working->SetModeLike(like, options.deny_mode);
    if (!s.ok()) return Target(s, Step::kReplace);
  }
  Backup backup = options.why;
  bool kept_now = false;
  if (options.keep_backup && replacing) {
    backup.path = target;
    backup.backup = BackupHolding(fs, target);
    if (backup.backup.empty()) {
      backup.backup = FreeBackupName(fs, target);
      Status s = fs->KeepAs(target, backup.backup);
      if (!s.ok()) return Target(s, Step::kReplace);
      kept_now = true;
    }
  }
  // Only a backup made here goes again; one that was there stays.
  auto fail = [&](const Status& s) {
    if (kept_now) fs->Remove(backup.backup);
    return s;
  };

  Status s;
  if (options.expect_absent) {
    // A name another program takes meanwhile is not overwritten.
    s = options.unsynced ? fs->MoveNewUnsynced(working, target)
                         : fs->MoveNew(working, target);
    if (s.IsExists()) return fail(ChangedMeanwhile(target));
    if (!s.ok()) return fail(Target(s, Step::kReplace));
  } else if (options.check_identity) {
    bool swapped = false;
    s = SwapIfSame(fs, working, target, options.identity, options.unsynced,
                   &swapped);
    if (!s.ok()) return fail(s);
    if (!swapped) {
      // No swap here: the check comes just before the replacement, which
      // leaves the least time for a write to slip in between.
      FileIdentity now;
      s = fs->Identity(target, &now);
      if (!s.ok()) return fail(Target(s, Step::kCheck));
      if (now != options.identity) return fail(ChangedMeanwhile(target));
      s = Put(fs, working, target, options);
      if (!s.ok()) return fail(Target(s, Step::kReplace));
    }
  } else {
    s = Put(fs, working, target, options);
    if (!s.ok()) return fail(Target(s, Step::kReplace));
  }
  if (!backup.backup.empty() && made != nullptr) made->push_back(backup);
  return Status::OK();
}

}  // namespace tovalmere
