// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The one way through an account for the commands that read a whole one
// (export, search, stats): the folder listed, its bytes added up, the code
// page chosen, the progress line started, and then every history walked in
// the order of the contact numbers with one HistoryWalk, its pieces handed
// to a visitor and its ContactTally counted on the way.
//
// Not thread safe, but for WalkOne without telling the progress.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_ACCOUNT_RUN_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_ACCOUNT_RUN_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account/account_folder.h"
#include "account/contact_names.h"
#include "account/contact_tally.h"
#include "account/history_walk.h"
#include "account/progress_line.h"
#include "cli/command.h"
#include "history/scramble.h"
#include "platform/file_system.h"
#include "text/codepage_choice.h"
#include "util/status.h"

namespace tovalmere {

struct AccountRequest {
  std::string folder;  // as typed (UTF-8)
  bool has_contact = false;
  int32_t contact = 0;  // with has_contact: that contact's history alone
  bool texts = true;    // false: texts are not read, no code page chosen
  CodePageChoice codepage;
  uint8_t state = kScrambleInitialState;
  // A folder with no history is a failure, said before the code page is
  // chosen.
  bool needs_histories = false;
  const char* doing = "read";  // the progress line's verb ("exported")
  // Names for the entries (--names); null: none.
  std::shared_ptr<const ContactNames> names;
  // Only the pieces of this window are walked and counted.
  TimeWindow window;
};

// What a command does with each history of the run, in order. A failure it
// returns stops the walk.
class AccountVisitor {
 public:
  virtual ~AccountVisitor() = default;
  // The form the pieces' texts come in.
  virtual WalkOptions::Text TextForm() const = 0;
  // A history not walked: opening failed (opened not OK), or it is no
  // ordinary one (kind, and why for people).
  virtual Status Unread(const AccountEntry& entry, const Status& opened,
                        HistoryKind kind, const std::string& why) = 0;
  virtual Status Begin(const AccountEntry& entry) = 0;
  virtual Status Piece(const WalkPiece& piece) = 0;
  // read: how the reading ended (not OK: it failed part-way, and tally
  // holds what came before).
  virtual Status End(const AccountEntry& entry, const Status& read,
                     const ContactTally& tally) = 0;
};

class AccountRun {
 public:
  // Lists the folder, adds up its bytes and chooses the code page (saying
  // on console->err what it guessed). False, having said why, when the
  // folder cannot be listed (or holds no history, when that is needed).
  bool Open(FileSystem* fs, const AccountRequest& request, Console* console);

  const std::vector<AccountEntry>& entries() const { return entries_; }
  int64_t total_bytes() const { return total_bytes_; }
  // The account's code page; each entry has its own (the same but with
  // --codepage auto).
  int codepage() const { return codepage_; }
  const TimeWindow& window() const { return window_; }
  // The line to clear before other output.
  AccountProgress* progress() { return progress_.get(); }

  // Walks every history into visitor: WalkOne for each in order.
  Status Walk(AccountVisitor* visitor);
  // Walks history i alone into visitor. With tell, says on the progress
  // line how far it got (only from the thread that owns the line); without,
  // it touches nothing of the run but the file system, so that several
  // threads may walk different histories at once where the file system
  // bears it.
  Status WalkOne(size_t i, AccountVisitor* visitor, bool tell);
  // Tells the progress line: history i is under way, `into` bytes of it
  // read.
  void Tell(size_t i, int64_t into) { progress_->Update(i, starts_[i] + into); }

 private:
  FileSystem* fs_ = nullptr;
  std::vector<AccountEntry> entries_;
  std::vector<int64_t> starts_;  // the bytes of the histories before each
  int64_t total_bytes_ = 0;
  int codepage_ = 1252;
  uint8_t state_ = kScrambleInitialState;
  TimeWindow window_;
  std::unique_ptr<AccountProgress> progress_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_ACCOUNT_RUN_H_
