// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere renum FILE_A FILE_B`: contact A's history folded into B's
// under B's number, as the ReNum export does it.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "history/hist_event.h"
#include "ops/renum.h"
#include "account/history_walk.h"
#include "util/status.h"

namespace tovalmere {

namespace {

struct RenumOptions {
  std::string file_a, file_b;
};

// A history without events to merge into: the four bytes of a record's
// marker, which give the file its kind. The merge reads them as a record
// cut short and leaves them out, so the result is the other file's events
// alone, renumbered as into any history. Should the tool stop halfway,
// this is a history still, and renum into it again works. It is as private
// as like, the history it is made from.
Status CreateEmptyHistory(FileSystem* fs, const std::string& native,
                          const std::string& like) {
  std::unique_ptr<RawFile> file;
  Status s = fs->Create(native, &file);
  if (!s.ok()) return s;
  KeepFirstError(&s, file->SetModeLike(like));
  char marker[4];  // little-endian, as every int32 of the format
  for (int i = 0; i < 4; ++i) {
    marker[i] = static_cast<char>(static_cast<uint32_t>(kMarker) >> (8 * i));
  }
  KeepFirstError(&s, file->Write(marker, sizeof marker));
  KeepFirstError(&s, file->Sync());
  KeepFirstError(&s, file->Close());
  if (!s.ok()) fs->Remove(native);
  return s;
}

bool HasEvent(BufferedReader* file) {
  file->Seek(0);
  WalkOptions no_text;
  no_text.text = WalkOptions::Text::kNone;
  std::unique_ptr<HistoryWalk> walk;
  HistoryWalk::Over(file, false, 0, no_text, &walk);
  WalkPiece piece;
  while (walk->Next(&piece)) {
    if (piece.kind == WalkPiece::Kind::kEvent) return true;
  }
  return false;
}

int RunRenum(FileSystem* fs, const RenumOptions& o, Console* console) {
  int32_t contact_a = 0, contact_b = 0;
  for (const auto& [path, contact] : {std::make_pair(&o.file_a, &contact_a),
                                      std::make_pair(&o.file_b, &contact_b)}) {
    if (!ContactOfPath(*path, fs->Separator(), contact)) {
      // The events are given the number the name holds: no name, no number.
      PrintError(console, *path, "the file name is not a contact number");
      return kExitUsage;
    }
  }
  if (NativePath(o.file_a) == NativePath(o.file_b)) {
    PrintError(console, o.file_a,
               "FILE_A and FILE_B are the same file; name two different files");
    return kExitUsage;
  }
  const std::string native_b = NativePath(o.file_b);
  const bool new_b = !fs->Exists(native_b);
  const Refusal refusal = {"; nothing changed",
                           "protected history; nothing changed"};
  std::unique_ptr<BufferedReader> file;
  if (!OpenOrdinaryHistory(fs, o.file_a, refusal, console, &file))
    return kExitFailed;
  if (new_b && !HasEvent(file.get())) {
    // The merge would leave an empty file, which is no history.
    PrintError(console, o.file_a,
               "has no message to copy into " + o.file_b + "; nothing changed");
    return kExitFailed;
  }
  file.reset();
  if (!new_b) {
    if (!OpenOrdinaryHistory(fs, o.file_b, refusal, console, &file))
      return kExitFailed;
    file.reset();
  } else if (!CanBeMade(fs, o.file_b, console)) {
    return kExitFailed;
  }
  if (new_b) {
    const Status s = CreateEmptyHistory(fs, native_b, NativePath(o.file_a));
    if (!s.ok()) {
      PrintError(console, o.file_b, "cannot be created: " + s.ToString());
      return kExitFailed;
    }
  }

  RenumResult result;
  RenumberContact(fs, NativePath(o.file_a), native_b, &result);
  const bool merged = result.outcome == RenumResult::kMerged ||
                      result.outcome == RenumResult::kOtherKind;
  if (new_b && !merged) fs->Remove(native_b);
  // The four bytes the new history was begun with are no message: their
  // backup goes.
  std::vector<Backup> kept;
  for (const Backup& b : result.backups) {
    if (new_b && merged && b.path == native_b) {
      fs->Remove(b.backup);
    } else {
      kept.push_back(b);
    }
  }
  switch (result.outcome) {
    case RenumResult::kMerged:
    case RenumResult::kOtherKind:
      *console->out << o.file_a
                    << (new_b ? ": copied into the new history "
                              : ": merged into ")
                    << o.file_b << ", its contact's messages now under number "
                    << UinText(contact_b) << '\n';
      PrintBackups(console, kept);
      return kExitOk;
    case RenumResult::kNoFile:
      PrintError(console, o.file_a + ", " + o.file_b,
                 "one of them cannot be opened for reading and writing (is it "
                 "read-only?); "
                 "nothing changed");
      return kExitFailed;
    case RenumResult::kOutOfOrder:
      PrintError(console, o.file_b,
                 "the histories could not be put in time order; the files are "
                 "as the last "
                 "rewrite left them");
      return kExitFailed;
    default:
      PrintError(
          console, o.file_b,
          new_b ? "the new history could not be written; nothing changed"
                : "the merged history could not be written; it is as it was");
      return kExitFailed;
  }
}

}  // namespace

CommandRun AddRenumCommand(CLI::App* command) {
  DescribeCommand(command, "fold one contact's history into another's",
                  "Merges the history FILE_A into FILE_B, giving FILE_A's "
                  "contact's messages "
                  "the number of FILE_B's name; where there is no FILE_B yet, "
                  "it is made with "
                  "FILE_A's messages alone. FILE_A is not changed, except that "
                  "it is put in "
                  "order if it is out of time order.");
  auto o = std::make_shared<RenumOptions>();
  command->add_option("FILE_A", o->file_a, "the history merged from")
      ->required();
  command->add_option("FILE_B", o->file_b, "the history merged into")
      ->required();
  return RunWith(o, RunRenum);
}

}  // namespace tovalmere
