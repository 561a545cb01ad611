// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere merge SOURCE TARGET`: the folder merge of the Splicing export,
// its report lines shown as they are made, then a summary.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "exports/outcomes.h"
#include "ops/splicing.h"
#include "account/progress_line.h"

namespace tovalmere {

namespace {

struct MergeOptions {
  std::string source, target;
};

// Prints the merge's report lines as they are made, and how many contacts
// are done for a person watching.
class MergeProgress final : public SplicingObserver {
 public:
  explicit MergeProgress(Console* console)
      : console_(console), line_(console, "contacts") {}

  void OnContact(const ContactOutcome& contact, size_t done,
                 size_t total) override {
    line_.Clear();
    *console_->out << SplicingLine(contact) << '\n';
    PrintBackups(console_, contact.backups);
    console_->out->flush();
    line_.Show(done, total);
  }

 private:
  Console* const console_;
  ProgressLine line_;
};

int RunMerge(FileSystem* fs, const MergeOptions& o, Console* console) {
  for (const std::string* folder : {&o.source, &o.target}) {
    if (!FolderExists(fs, *folder)) {
      PrintError(console, *folder, "no such folder");
      return kExitFailed;
    }
  }
  SplicingResult result;
  {
    MergeProgress progress(console);
    Splicing(fs, NativeFolder(fs, o.source), NativeFolder(fs, o.target),
             &result, &progress);
  }
  const SplicingCounts& counts = result.counts;
  switch (result.outcome) {
    case SplicingResult::kNoSource:
      PrintError(console, o.source, "cannot be listed");
      return kExitFailed;
    case SplicingResult::kNoTarget:
      PrintError(console, o.target, "cannot be listed");
      return kExitFailed;
    default:
      break;
  }
  *console->out << "contacts: " << counts.copied << " copied, " << counts.merged
                << " merged, " << counts.identical << " identical, "
                << counts.protected_files << " protected, " << counts.failed
                << " failed; messages: " << counts.added << " added, "
                << counts.filtered << " filtered\n";
  if (result.outcome == SplicingResult::kNoHistory) {
    PrintError(console, o.source,
               "no history file in the folder; nothing merged");
    return kExitFailed;
  }
  return counts.failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace

CommandRun AddMergeCommand(CLI::App* command) {
  DescribeCommand(
      command, "merge one account's history folder into another's",
      "Merges the history folder SOURCE into TARGET, contact by contact: "
      "copies "
      "the contacts TARGET lacks and merges the others, leaving out messages "
      "it "
      "already has. Prints a line per contact as it goes, then a summary. "
      "SOURCE "
      "is not changed, except that a history found out of time order is put in "
      "order.");
  auto o = std::make_shared<MergeOptions>();
  command->add_option("SOURCE", o->source, "the folder merged from")
      ->required();
  command->add_option("TARGET", o->target, "the folder merged into")
      ->required();
  return RunWith(o, RunMerge);
}

}  // namespace tovalmere
