// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/splicing.h"

#include <vector>

#include "history/history_files.h"
#include "history/probe.h"
#include "ops/copy_history_file.h"
#include "ops/hist_file_list.h"
#include "ops/merge_until_ordered.h"
#include "ops/scan_history_folders.h"

namespace tovalmere {

namespace {

bool CanList(FileSystem* fs, const std::string& folder) {
  std::vector<std::string> names;
  return fs->List(folder, &names).ok() && !names.empty();
}

void Fail(const Status& s, ContactOutcome* c) {
  c->kind = ContactOutcome::kFailed;
  c->status = s;
  if (s.IsNoSpace()) {
    c->failure = ContactOutcome::kDiskFull;
  } else if (s.side() == Status::Side::kSource) {
    c->failure = ContactOutcome::kCannotReadSource;
  } else {
    c->failure = ContactOutcome::kCannotWriteTarget;
  }
}

// One contact of the list; info is the call's pair info (see below).
ContactOutcome SpliceContact(FileSystem* fs, const std::string& source_folder,
                             const std::string& target_folder, const HistFileArr& row,
                             THistPairInfo* info) {
  const std::string source = source_folder + row.FileName;
  const std::string target = target_folder + row.FileName;
  ContactOutcome c;
  c.name = row.FileName;
  if (row.Presence != kPresentInBoth) {
    bool changed = false;
    Status s = CopyHistoryFile(fs, row.FolderPath + row.FileName, target_folder, &changed);
    if (!s.ok()) {
      Fail(s, &c);
      return c;
    }
    c.kind = ContactOutcome::kCopied;
    c.renumbered = changed;
    return c;
  }
  if (row.Identical) {
    c.kind = ContactOutcome::kIdentical;
    return c;
  }
  Status s = ProbeHistoryPair(fs, source, target, info);
  if (!s.ok()) {
    Fail(s, &c);
    return c;
  }
  if (info->KindA != kKindOrdinary || info->KindB != kKindOrdinary) {
    c.kind = ContactOutcome::kProtected;
    return c;
  }
  MergeOutcome m = MergeUntilOrdered(fs, source, target, info);
  switch (m.kind) {
    case MergeOutcome::kMerged:
      c.kind = ContactOutcome::kMerged;
      c.added = info->AddedCount;
      c.filtered = info->FilteredCount;
      c.renumbered = info->OwnersDiffer;
      break;
    case MergeOutcome::kOutOfOrder:
      c.kind = ContactOutcome::kFailed;
      c.failure = ContactOutcome::kOutOfOrder;
      break;
    case MergeOutcome::kFailed:
      Fail(m.status, &c);
      break;
  }
  return c;
}

void Count(const ContactOutcome& c, SplicingCounts* counts) {
  switch (c.kind) {
    case ContactOutcome::kCopied: ++counts->copied; break;
    case ContactOutcome::kIdentical: ++counts->identical; break;
    case ContactOutcome::kProtected: ++counts->protected_files; break;
    case ContactOutcome::kFailed: ++counts->failed; break;
    case ContactOutcome::kMerged:
      ++counts->merged;
      counts->added += c.added;
      counts->filtered += c.filtered;
      break;
  }
}

}  // namespace

Status Splicing(FileSystem* fs, const std::string& source_folder,
                const std::string& target_folder, SplicingResult* result,
                SplicingObserver* observer) {
  *result = SplicingResult();
  result->outcome = SplicingResult::kNoSource;
  if (!CanList(fs, source_folder)) {
    return Status::NotFound(source_folder, "cannot be listed")
        .OnSide(Status::Side::kSource)
        .AtStep(Status::Step::kList);
  }
  if (!CanList(fs, target_folder)) {
    result->outcome = SplicingResult::kNoTarget;
    return Status::NotFound(target_folder, "cannot be listed")
        .OnSide(Status::Side::kTarget)
        .AtStep(Status::Step::kList);
  }

  // A folder that could be listed a moment ago may fail the scan's own
  // listing; that is no folder without histories but one that cannot be
  // listed, and the previous call's list stays as it was.
  std::vector<HistFileArr> scanned;
  Status scan = ScanHistoryFolders(fs, source_folder, target_folder, &scanned);
  if (!scan.ok()) {
    if (scan.side() == Status::Side::kTarget) result->outcome = SplicingResult::kNoTarget;
    return scan;
  }
  std::vector<HistFileArr>& list = HistFileList();
  list.swap(scanned);
  result->outcome = list.empty() ? SplicingResult::kNoHistory : SplicingResult::kDone;

  // One pair info for the whole call: the flags of one contact's probe stay
  // until the next probe, the counts are set by every merge.
  THistPairInfo info = {};
  result->contacts.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    result->contacts.push_back(SpliceContact(fs, source_folder, target_folder, list[i], &info));
    Count(result->contacts.back(), &result->counts);
    if (observer) observer->OnContact(result->contacts.back(), i + 1, list.size());
  }
  return Status::OK();
}

}  // namespace tovalmere
