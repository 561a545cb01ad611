// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/splicing.h"

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "history/group_commit.h"
#include "history/history_files.h"
#include "history/probe.h"
#include "history/turn.h"
#include "ops/copy_history_file.h"
#include "ops/hist_file_list.h"
#include "ops/merge_until_ordered.h"
#include "ops/scan_history_folders.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace {

bool CanList(FileSystem* fs, const std::string& folder) {
  std::vector<std::string> names;
  return fs->List(folder, &names).ok() && !names.empty();
}

// Whether the two files hold the same bytes. A file that cannot be opened
// or read counts as different: only a pair known to be the same is left
// alone.
bool SameBytes(FileSystem* fs, const std::string& a, const std::string& b) {
  BufferedReader fa, fb;
  if (!BufferedReader::OpenExisting(fs, a, &fa).ok() ||
      !BufferedReader::OpenExisting(fs, b, &fb).ok() ||
      fa.Size() != fb.Size()) {
    return false;
  }
  const char* pa = nullptr;
  const char* pb = nullptr;
  for (;;) {
    const size_t na = fa.Peek(BufferedReader::kBufferSize, &pa);
    const size_t nb = fb.Peek(BufferedReader::kBufferSize, &pb);
    const size_t n = na < nb ? na : nb;
    if (n == 0) break;
    if (std::memcmp(pa, pb, n) != 0) return false;
    fa.Seek(fa.Position() + static_cast<int64_t>(n));
    fb.Seek(fb.Position() + static_cast<int64_t>(n));
  }
  // Both read to their common end without failure.
  return fa.status().ok() && fb.status().ok() && fa.AtEnd() && fb.AtEnd() &&
         fa.Close().ok() && fb.Close().ok();
}

void Fail(const Status& s, ContactOutcome* c) {
  c->kind = ContactOutcome::kFailed;
  c->status = s;
  if (s.IsChanged()) {
    c->failure = ContactOutcome::kChanged;
  } else if (s.IsNoSpace()) {
    c->failure = ContactOutcome::kDiskFull;
  } else if (s.side() == Status::Side::kSource) {
    c->failure = ContactOutcome::kCannotReadSource;
  } else {
    c->failure = ContactOutcome::kCannotWriteTarget;
  }
}

// The outcome of a contact's merge, and what the target listing learns.
void MergeDone(FileSystem* fs, const std::string& target_folder,
               const MergeOutcome& m, const THistPairInfo& info,
               FolderListing* target_listing, ContactOutcome* c) {
  c->backups = m.backups;
  // The later copies look for their reference file among these names.
  if (m.kind == MergeOutcome::kMerged) {
    AddBackups(fs, target_folder, m.backups, target_listing);
  } else {
    target_listing->Forget();
  }
  switch (m.kind) {
    case MergeOutcome::kMerged:
      c->kind = ContactOutcome::kMerged;
      c->added = info.AddedCount;
      c->filtered = info.FilteredCount;
      c->renumbered = info.OwnersDiffer;
      break;
    case MergeOutcome::kOutOfOrder:
      c->kind = ContactOutcome::kFailed;
      c->failure = ContactOutcome::kOutOfOrder;
      break;
    case MergeOutcome::kChanged:
      c->kind = ContactOutcome::kFailed;
      c->failure = ContactOutcome::kChanged;
      c->status = m.status;
      break;
    case MergeOutcome::kFailed:
      Fail(m.status, c);
      break;
  }
}

// One contact of the list; info is the call's pair info (see below). The
// new file of a copy or merge goes to batch: *held is then set, and
// finished is given the contact's outcome once the batch is committed.
ContactOutcome SpliceContact(
    FileSystem* fs, const std::string& source_folder,
    const std::string& target_folder, const HistFileArr& row,
    THistPairInfo* info, FolderListing* target_listing, GroupCommit* batch,
    bool* held, const std::function<void(ContactOutcome*)>& finished) {
  const std::string source = source_folder + row.FileName;
  const std::string target = target_folder + row.FileName;
  ContactOutcome c;
  c.name = row.FileName;
  // The target's turn is held until its new file is in place, also while
  // that waits in the batch: a host of ours adding to it meanwhile waits.
  std::shared_ptr<TurnLock> turn;
  {
    std::unique_ptr<TurnLock> taken;
    Status s = TakeHistoryTurn(fs, target, &taken);
    if (!s.ok()) {
      Fail(s, &c);
      return c;
    }
    turn = std::move(taken);
  }
  if (row.Presence != kPresentInBoth) {
    CopyResult copy;
    const std::string name = row.FileName;
    Status s = CopyHistoryFileInto(
        batch, fs, row.FolderPath + row.FileName, target_folder, target_listing,
        &copy, held,
        [name, finished, turn](const Status& st, const CopyResult& r) {
          ContactOutcome done;
          done.name = name;
          done.backups = r.backups;
          if (st.ok()) {
            done.kind = ContactOutcome::kCopied;
            done.renumbered = r.renumbered;
          } else {
            Fail(st, &done);
          }
          finished(&done);
        });
    if (*held) return c;
    c.backups = copy.backups;
    if (!s.ok()) {
      Fail(s, &c);
      return c;
    }
    c.kind = ContactOutcome::kCopied;
    c.renumbered = copy.renumbered;
    return c;
  }
  // Size and stamp only nominate a pair: stamps have two-second steps, and
  // folders made by a script share them. Only the same bytes are the same
  // history.
  if (row.Identical && SameBytes(fs, source, target)) {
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
  // What the merge's commit needs once the batch gets to it; later
  // contacts' probes and merges change the call's pair info meanwhile.
  struct Held {
    MergeOutcome m;
    THistPairInfo info;
  };
  auto state = std::make_shared<Held>();
  const std::string name = row.FileName;
  MergeOutcome m = MergeUntilOrderedInto(
      batch,
      [fs, source, target, state, name, target_folder, target_listing, finished,
       turn](const Status& st, const std::vector<Backup>& made) {
        MergeOutcome after = MergeAfterHeldCommit(
            fs, source, target, &state->info, state->m, st, made);
        ContactOutcome done;
        done.name = name;
        MergeDone(fs, target_folder, after, state->info, target_listing, &done);
        finished(&done);
      },
      fs, source, target, info);
  if (batch != nullptr && m.kind == MergeOutcome::kMerged) {
    state->m = m;
    state->info = *info;
    *held = true;
    return c;
  }
  MergeDone(fs, target_folder, m, *info, target_listing, &c);
  return c;
}

ContactOutcome PassedOverOutcome(const PassedOver& p) {
  ContactOutcome c;
  c.name = p.name;
  c.kind = ContactOutcome::kFailed;
  switch (p.reason) {
    case PassedOver::kReadOnly:
      c.failure = ContactOutcome::kSourceReadOnly;
      break;
    case PassedOver::kCannotOpen:
      c.failure = ContactOutcome::kCannotOpenSource;
      break;
    case PassedOver::kNotHistory:
      c.failure = ContactOutcome::kNotHistoryFile;
      break;
  }
  return c;
}

void Count(const ContactOutcome& c, SplicingCounts* counts) {
  switch (c.kind) {
    case ContactOutcome::kCopied:
      ++counts->copied;
      break;
    case ContactOutcome::kIdentical:
      ++counts->identical;
      break;
    case ContactOutcome::kProtected:
      ++counts->protected_files;
      break;
    case ContactOutcome::kFailed:
      ++counts->failed;
      break;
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
  std::vector<PassedOver> passed;
  Status scan =
      ScanHistoryFolders(fs, source_folder, target_folder, &scanned, &passed);
  if (!scan.ok()) {
    if (scan.side() == Status::Side::kTarget)
      result->outcome = SplicingResult::kNoTarget;
    return scan;
  }
  std::vector<HistFileArr>& list = HistFileList();
  list.swap(scanned);
  result->outcome =
      list.empty() ? SplicingResult::kNoHistory : SplicingResult::kDone;

  // One pair info for the whole call: the flags of one contact's probe stay
  // until the next probe, the counts are set by every merge.
  THistPairInfo info = {};
  // The target folder is listed once for all copies.
  FolderListing target_listing;
  // The new files of copies and merges are committed in batches (a folder
  // merged into itself is left to single commits). A contact is finished,
  // counted and told to the observer once its batch is committed, in
  // listing order.
  GroupCommit batch_of(fs);
  GroupCommit* batch = source_folder == target_folder ? nullptr : &batch_of;
  const size_t total = list.size() + passed.size();
  result->contacts.reserve(total);
  std::vector<char> ready;
  ready.reserve(total);
  size_t told = 0;
  auto tell = [&] {
    for (; told < result->contacts.size() && ready[told]; ++told) {
      Count(result->contacts[told], &result->counts);
      if (observer)
        observer->OnContact(result->contacts[told], told + 1, total);
    }
  };
  size_t next_passed = 0;
  // The entries passed over that stand before row `row` in listing order.
  auto passed_before = [&](size_t row) {
    for (; next_passed < passed.size() && passed[next_passed].before_row <= row;
         ++next_passed) {
      result->contacts.push_back(PassedOverOutcome(passed[next_passed]));
      ready.push_back(1);
    }
  };
  for (size_t i = 0; i < list.size(); ++i) {
    passed_before(i);
    const size_t at = result->contacts.size();
    bool held = false;
    ContactOutcome c = SpliceContact(fs, source_folder, target_folder, list[i],
                                     &info, &target_listing, batch, &held,
                                     [&, at](ContactOutcome* done) {
                                       result->contacts[at] = std::move(*done);
                                       ready[at] = 1;
                                     });
    result->contacts.push_back(std::move(c));
    ready.push_back(held ? 0 : 1);
    if (batch != nullptr && batch->full()) batch->Commit();
    tell();
  }
  passed_before(list.size());
  if (batch != nullptr) batch->Commit();
  tell();
  return Status::OK();
}

}  // namespace tovalmere
