// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere sort HISTORY`: a history rewritten in time order, with a line
// on what the rewrite changed.

#include <CLI/CLI.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "history/rewrite.h"
#include "history/turn.h"
#include "account/history_survey.h"

namespace tovalmere {

namespace {

struct SortOptions {
  std::string path;
};

int RunSort(FileSystem* fs, const SortOptions& o, Console* console) {
  const std::string& path = o.path;
  std::unique_ptr<BufferedReader> file;
  if (!OpenOrdinaryHistory(fs, path, {"", "protected history: left as it is"},
                           console, &file)) {
    return kExitFailed;
  }
  Survey before;
  Status s = SurveyHistory(file.get(), false, 0, nullptr, &before);
  file.reset();
  if (!s.ok()) {
    PrintError(console, path, "reading failed: " + s.ToString());
    return kExitFailed;
  }
  if (before.order_breaks == 0 && before.damaged_bytes == 0 &&
      !before.cut_short) {
    *console->out << path << ": " << Plural(before.events, "event", "events")
                  << ", already in time order; left as it was\n";
    return kExitOk;
  }

  RewriteResult rewrite;
  // A host of ours changing the history meanwhile waits, and so do we.
  std::unique_ptr<TurnLock> turn;
  s = TakeHistoryTurn(fs, NativePath(path), &turn);
  if (s.ok()) s = RewriteHistoryInOrder(fs, NativePath(path), &rewrite);
  if (!s.ok()) {
    PrintError(
        console, path,
        "could not be rewritten (" + s.ToString() + "); it is as it was");
    return kExitFailed;
  }

  Survey after;
  int32_t kind = 0;
  int64_t size = 0;
  if (!OpenForReading(fs, path, console, &file, &kind, &size))
    return kExitFailed;
  s = SurveyHistory(file.get(), false, 0, nullptr, &after);
  // Each figure once: what a kept backup's line says (the bytes left out,
  // or the new times) is not said here again.
  bool times_said = false;
  for (const Backup& b : rewrite.backups)
    times_said = times_said || b.reason == Backup::kTimeChanged;
  std::ostringstream line;
  line << path << ": " << Plural(rewrite.events, "event", "events")
       << " rewritten in time order";
  if (rewrite.times_changed > 0 && !times_said) {
    line << "; "
         << Plural(rewrite.times_changed, "event was", "events were")
         << " given a new time between "
         << (rewrite.times_changed == 1 ? "its" : "their") << " neighbours";
  }
  *console->out << line.str() << '\n';
  PrintBackups(console, rewrite.backups);
  if (!s.ok() || after.order_breaks > 0) {
    PrintError(
        console, path,
        !s.ok()
            ? "reading the result failed: " + s.ToString()
            : "still out of time order after the rewrite: " +
                  std::to_string(after.order_breaks) +
                  " order breaks (untimed events count with their fitted "
                  "times; events whose time is not a number are not counted)");
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

CommandRun AddSortCommand(CLI::App* command) {
  DescribeCommand(command, "rewrite a history in time order",
                  "Rewrites a history in time order. An event alone out of "
                  "place is given a "
                  "time between its neighbours; damaged bytes and a cut-short "
                  "tail are left "
                  "out. A history already in order is left as it is.");
  // The parser writes into o->path after this function has returned, so the options live in shared
  // storage rather than on the stack.
  auto o = std::make_shared<SortOptions>();
  command->add_option("HISTORY", o->path, "the history file")->required();
  return RunWith(o, RunSort);
}

}  // namespace tovalmere
