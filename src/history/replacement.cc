// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/replacement.h"

namespace tovalmere {

std::string FreeBackupName(FileSystem* fs, const std::string& path) {
  std::string name = path + ".bak";
  for (int n = 1; fs->Exists(name); ++n) name = path + ".bak" + std::to_string(n);
  return name;
}

Status ReplaceFile(FileSystem* fs, const std::string& working, const std::string& target,
                   const ReplaceOptions& options, std::vector<Backup>* made) {
  using Step = Status::Step;
  const bool replacing = fs->Exists(target);
  if (options.expect_absent && replacing) {
    return Status::Changed(target, "made by another program meanwhile")
        .OnSide(Status::Side::kTarget)
        .AtStep(Step::kCheck);
  }
  if (options.check_identity) {
    FileIdentity now;
    Status s = fs->Identity(target, &now);
    if (!s.ok()) return s.OnSide(Status::Side::kTarget).AtStep(Step::kCheck);
    if (now != options.identity) {
      return Status::Changed(target, "changed while it was being rewritten")
          .OnSide(Status::Side::kTarget)
          .AtStep(Step::kCheck);
    }
  }
  if (replacing && options.keep_mode) {
    Status s = fs->SetModeLike(working, target);
    if (!s.ok()) return s.OnSide(Status::Side::kTarget).AtStep(Step::kReplace);
  }
  Backup backup = options.why;
  if (options.keep_backup && replacing) {
    backup.path = target;
    backup.backup = FreeBackupName(fs, target);
    Status s = fs->KeepAs(target, backup.backup);
    if (!s.ok()) return s.OnSide(Status::Side::kTarget).AtStep(Step::kReplace);
  }
  Status s = fs->Replace(working, target);
  if (!s.ok()) {
    if (!backup.backup.empty()) fs->Remove(backup.backup);
    return s.OnSide(Status::Side::kTarget).AtStep(Step::kReplace);
  }
  if (!backup.backup.empty() && made != nullptr) made->push_back(backup);
  return Status::OK();
}

}  // namespace tovalmere
