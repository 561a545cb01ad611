// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/account_run.h"

#include <map>

#include "cli/command_util.h"
#include "cli/console.h"

namespace tovalmere {

bool AccountRun::Open(FileSystem* fs, const AccountRequest& r,
                      Console* console) {
  fs_ = fs;
  state_ = r.state;
  std::vector<std::string> odd_names;
  Status s = ListAccount(fs, r.folder, r.has_contact ? &r.contact : nullptr,
                         &entries_, &odd_names);
  if (!s.ok()) {
    PrintError(console, "", s.ToString());
    return false;
  }
  if (!odd_names.empty()) {
    // One line, however many: a folder may hold many backups.
    constexpr size_t kNamed = 10;
    std::string names;
    for (size_t i = 0; i < odd_names.size() && i < kNamed; ++i)
      names += (i == 0 ? "" : ", ") + odd_names[i];
    if (odd_names.size() > kNamed)
      names += " and " + std::to_string(odd_names.size() - kNamed) + " more";
    PrintError(console, r.folder,
               "skipped " +
                   Plural(static_cast<int64_t>(odd_names.size()), "file",
                          "files") +
                   " not named by a contact number: " + names);
  }
  if (entries_.empty() && r.needs_histories) {
    PrintError(console, r.folder,
               r.has_contact
                   ? "no history of contact " +
                         std::to_string(static_cast<uint32_t>(r.contact)) +
                         " there"
                   : std::string("no history file in the folder"));
    return false;
  }
  window_ = r.window;
  std::vector<std::string> paths, shown;
  total_bytes_ = 0;
  starts_.clear();
  for (AccountEntry& e : entries_) {
    paths.push_back(e.native_path);
    shown.push_back(e.path);
    starts_.push_back(total_bytes_);
    total_bytes_ += e.size;
    if (r.names) e.contact_name = r.names->NameOf(e.contact);
  }
  std::vector<int> codepages(entries_.size(), codepage_);
  if (r.texts && entries_.empty()) {
    codepage_ =
        ResolveCodePage(fs, r.codepage, paths, r.state, r.folder, console);
  } else if (r.texts) {
    codepages = ResolveCodePages(fs, r.codepage, paths, shown, r.state,
                                 r.folder, console);
    // The account's own: the one most of its histories take.
    std::map<int, size_t> used;
    for (int cp : codepages) ++used[cp];
    size_t most = 0;
    for (const auto& u : used) {
      if (u.second > most) {
        most = u.second;
        codepage_ = u.first;
      }
    }
  }
  for (size_t i = 0; i < entries_.size(); ++i)
    entries_[i].codepage = codepages[i];
  progress_.reset(
      new AccountProgress(console, r.doing, entries_.size(), total_bytes_));
  return true;
}

Status AccountRun::Walk(AccountVisitor* visitor) {
  Status s;
  for (size_t i = 0; i < entries_.size() && s.ok(); ++i)
    s = WalkOne(i, visitor, true);
  progress_->Clear();
  return s;
}

Status AccountRun::WalkOne(size_t i, AccountVisitor* visitor, bool tell) {
  WalkOptions options;
  options.text = visitor->TextForm();
  const AccountEntry& e = entries_[i];
  options.codepage = e.codepage;
  options.state = state_;
  options.window = window_;
  if (tell) Tell(i, 0);
  HistoryKind kind = HistoryKind::kNotHistory;
  std::string why;
  std::unique_ptr<HistoryWalk> walk;
  const Status opened = HistoryWalk::Open(fs_, e.native_path, true, e.contact,
                                          options, &kind, &why, &walk);
  if (!opened.ok() || walk == nullptr)
    return visitor->Unread(e, opened, kind, why);
  Status s = visitor->Begin(e);
  ContactTally tally;
  WalkPiece piece;
  int64_t pieces = 0;
  while (s.ok() && walk->Next(&piece)) {
    tally.Add(piece);
    s = visitor->Piece(piece);
    if (tell && ++pieces % 4096 == 0) Tell(i, walk->position());
  }
  if (s.ok()) s = visitor->End(e, walk->status(), tally);
  return s;
}

}  // namespace tovalmere
