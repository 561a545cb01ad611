// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere check HISTORY...`: a report on each history and whatever is
// wrong with it.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "text/codepage_choice.h"
#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "history/hist_event.h"
#include "account/history_survey.h"
#include "cli/options.h"
#include "text/state_guess.h"

namespace tovalmere {

namespace {

// Surveys each history named on the command line and prints a block of labelled lines about it.
// AddCheckCommand ties the options to the parser, RunCheck passes the paths one at a time to
// CheckOne, and the Outcome that comes back goes into a Tally, which supplies both the closing
// summary and the exit status. CheckOne settles the kind of file first, and only an ordinary
// history goes on to SurveyHistory, whose findings feed the rest of the report. Texts are judged
// for a scrambling state only when one was asked for, and that judgement does not alter the
// result.
struct CheckOptions {
  std::vector<std::string> paths;
  // Consulted only when state_given is set; otherwise CheckOne uses the system's code page.
  CodePageChoice codepage;
  bool state_given = false;  // report how the texts read
  StateChoice state;
};

void Line(Console* console, const char* key, const std::string& value) {
  std::string label = std::string(key) + ":";
  // Padding makes the values start in one column. A label over 15 characters, colon included,
  // would be cut; the longest in use, "order breaks:", has 13.
  label.resize(15, ' ');
  *console->out << "  " << label << value << '\n';
}

// kNotRead means the file could not be opened. A read that fails later, or a file that is no
// history, counts as kProblem.
enum class Outcome { kOk, kProblem, kNotRead };

// Checks one file. Reports after the first are set apart by an empty line;
// *reported tells whether one came before.
Outcome CheckOne(FileSystem* fs, const std::string& path,
                 const CheckOptions& options, Console* console,
                 bool* reported) {
  std::unique_ptr<BufferedReader> file;
  int32_t kind = 0;
  int64_t size = 0;
  if (!OpenForReading(fs, path, console, &file, &kind, &size))
    return Outcome::kNotRead;
  if (*reported) *console->out << '\n';
  *reported = true;
  *console->out << path << '\n';
  const std::string not_history = NotHistoryText(kind, size);
  if (!not_history.empty()) {
    Line(console, "kind", not_history);
    Line(console, "result", "problem: not a history file");
    return Outcome::kProblem;
  }
  if (kind == kKindProtected) {
    Line(console, "kind",
         "protected history (not read beyond its first four bytes)");
    Line(console, "result", "ok");
    return Outcome::kOk;
  }

  int32_t contact = 0;
  const bool has_contact = ContactOfPath(path, fs->Separator(), &contact);
  // Texts are read only to judge a state.
  const int codepage =
      options.state_given
          ? ResolveCodePage(fs, options.codepage, {NativePath(path)},
                            options.state.value, path, console)
          : SystemAnsiCodePage();
  StateGuesser guesser(codepage);
  Survey f;
  const Status read =
      SurveyHistory(file.get(), has_contact, contact,
                    options.state_given ? &guesser : nullptr, &f);
  if (!read.ok()) {
    PrintError(console, path, "reading failed: " + read.ToString());
    Line(console, "result", "problem: reading failed");
    return Outcome::kProblem;
  }

  Line(console, "kind", "ordinary history");
  Line(console, "events", std::to_string(f.events));
  Line(console, "owner",
       !has_contact    ? "unknown (the file name is not a contact number)"
       : f.owner_known ? std::to_string(f.owner)
                       : "none (no outgoing event)");
  Line(console, "first time", f.events > 0 ? TimeText(f.first_time) : "none");
  Line(console, "last time", f.events > 0 ? TimeText(f.last_time) : "none");
  Line(console, "order breaks", std::to_string(f.order_breaks));
  Line(console, "damaged",
       std::to_string(f.damaged_bytes) + " bytes in " +
           std::to_string(f.damaged_stretches) + " stretch" +
           (f.damaged_stretches == 1 ? "" : "es"));
  // What any change of the history (a message added, a merge, a sort) will
  // leave out of it, and keep in the old file's backup.
  if (f.damaged_stretches > 0 || f.cut_short) {
    std::string where;
    for (const auto& [offset, length] : f.stretches) {
      where += (where.empty() ? "" : ", ") + std::to_string(length) + " at " +
               std::to_string(offset);
    }
    if (f.damaged_stretches > static_cast<int64_t>(f.stretches.size())) {
      where += ", " +
               std::to_string(f.damaged_stretches -
                              static_cast<int64_t>(f.stretches.size())) +
               " more";
    }
    if (f.cut_short) {
      where += (where.empty() ? "" : ", ") + std::string("the cut-short tail");
    }
    Line(console, "left out", where + " (a change keeps them in a backup)");
  }
  if (f.cut_short) {
    const std::string whole =
        f.tail.has_event
            ? std::to_string(37 + int64_t{f.tail.text_length})
            : "37 (of the fixed part)";
    Line(console, "tail",
         "cut short: record at offset " + std::to_string(f.tail.offset) +
             " has " + std::to_string(f.tail.length) + " of " + whole +
             " bytes");
  } else {
    Line(console, "tail", "complete");
  }
  if (options.state_given) {
    if (options.state.automatic) {
      Line(console, "state", DescribeGuess(guesser.Best()));
    } else if (guesser.sample_bytes() == 0) {
      Line(console, "state",
           StateName(options.state.value) + ": no text to judge by");
    } else {
      char buf[96];
      std::snprintf(buf, sizeof buf, ": %.1f%% of %zu text bytes read as text",
                    100 * guesser.Score(options.state.value),
                    guesser.sample_bytes());
      Line(console, "state", StateName(options.state.value) + buf);
    }
  }

  std::string problems;
  auto add = [&problems](const std::string& p) {
    problems += (problems.empty() ? "" : ", ") + p;
  };
  if (f.order_breaks > 0) add("out of time order");
  if (f.damaged_bytes > 0) add("damaged");
  if (f.cut_short) add("cut short");
  Line(console, "result", problems.empty() ? "ok" : "problem: " + problems);
  return problems.empty() ? Outcome::kOk : Outcome::kProblem;
}

struct Tally {
  int64_t ok = 0, problem = 0, not_read = 0;

  void Add(Outcome outcome) {
    // The conditional yields the counter itself, not a copy, so the increment lands in the chosen
    // field.
    ++(outcome == Outcome::kOk        ? ok
       : outcome == Outcome::kProblem ? problem
                                      : not_read);
  }
  int64_t files() const { return ok + problem + not_read; }

  // "3 files checked: 1 ok, 1 with a problem, 1 could not be read", with
  // the counts that are not 0.
  std::string Summary() const {
    std::string line = Plural(files(), "file", "files") + " checked";
    // Captured by reference: the first part printed follows ": " and then switches the separator
    // to ", " for the rest.
    const char* sep = ": ";
    auto part = [&line, &sep](const std::string& text) {
      line += sep + text;
      sep = ", ";
    };
    if (ok > 0) part(std::to_string(ok) + " ok");
    if (problem > 0) part(Plural(problem, "with a problem", "with problems"));
    if (not_read > 0) part(std::to_string(not_read) + " could not be read");
    return line;
  }
};

// A bad file does not stop the run; the later ones are still checked. Output is flushed after each
// file, so its report is out before the next file is opened.
int RunCheck(FileSystem* fs, const CheckOptions& options, Console* console) {
  Tally tally;
  bool reported = false;
  for (const std::string& path : options.paths) {
    tally.Add(CheckOne(fs, path, options, console, &reported));
    console->out->flush();
  }
  if (tally.files() > 1) {
    // No empty line is needed if no file could be opened, as no report stands above the summary.
    if (reported) *console->out << '\n';
    *console->out << tally.Summary() << '\n';
  }
  // Files that could not be opened count against the exit status just as those with a problem do.
  return tally.ok == tally.files() ? kExitOk : kExitFailed;
}

}  // namespace

CommandRun AddCheckCommand(CLI::App* command) {
  DescribeCommand(
      command, "report on histories and their problems",
      "Reports each history's kind, events, owner number, first and last time, "
      "order breaks, damaged bytes and a cut-short tail; over several files a "
      "last line counts how they fared. The exit status is 1 when any file has "
      "a problem.");
  // Shared and on the heap because CLI11 keeps references to these fields and fills them when it
  // parses, after this function has returned.
  auto o = std::make_shared<CheckOptions>();
  command->add_option("HISTORY", o->paths, "history files")->required();
  AddCodePageChoiceOption(command, &o->codepage);
  AddStateOption(command, &o->state, &o->state_given);
  return RunWith(o, RunCheck);
}

}  // namespace tovalmere
