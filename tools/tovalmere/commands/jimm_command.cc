// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere jimm FOLDER --owner UIN`: the Jimm histories of a folder
// converted as the JimmToQuarn export converts them, with its report, and
// with what the export passes over in silence: records behind a gap in
// their numbers are read, a second file of a contact is merged into the
// first one's history, texts the code page cannot hold and dates that are
// not understood are refused.

#include <CLI/CLI.hpp>
#include <memory>
#include <sstream>
#include <string>

#include "codepage/codepage.h"
#include "codepage/codepage_held.h"
#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "exports/outcomes.h"
#include "jimm/jimm_to_quarn.h"
#include "cli/options.h"
#include "account/progress_line.h"
#include "history/scramble.h"
#include "text/codepage_choice.h"

namespace tovalmere {

namespace {

struct JimmCommandOptions {
  std::string folder;
  int32_t owner = 0;
  // auto: one code page that holds every text, the system's if it does.
  CodePageChoice codepage;
  // Store characters the code page cannot hold as its nearest or '?'.
  bool lossy = false;
};

// "auto" or one of 874, 1250 to 1258. Jimm texts are UTF-8, so auto needs
// no detector here.
bool ParseJimmCodePage(const std::string& text, CodePageChoice* choice,
                       std::string* why) {
  if (text == "auto") {
    choice->mode = CodePageChoice::Mode::kAuto;
    return true;
  }
  return ParseCodePageChoice(text, choice, why);
}

// Files done of total on standard error, for a person watching.
class JimmProgress final : public JimmObserver {
 public:
  explicit JimmProgress(Console* console) : line_(console, "files") {}

  void OnFile(const JimmFileOutcome&, size_t done, size_t total) override {
    line_.Show(done, total);
  }

 private:
  ProgressLine line_;
};

std::string Count(size_t n, const char* one, const char* many) {
  return Plural(static_cast<int64_t>(n), one, many);
}

// A date text as it is stored, any byte but printable ASCII shown as '?'.
std::string Printable(const std::string& bytes) {
  std::string out = bytes;
  for (char& c : out) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  return out;
}

// "3 characters in 2 texts".
std::string LossyWhat(const JimmFileOutcome& file) {
  return Count(file.lossy_characters, "character", "characters") + " in " +
         Count(file.lossy_texts, "text", "texts");
}

// The report line of a file, as people read it, and the lines under it.
void PrintFile(const JimmFileOutcome& file, int codepage, Console* console) {
  std::ostream& out = *console->out;
  switch (file.kind) {
    case JimmFileOutcome::kLossy:
      out << file.name << " - not converted: "
          << LossyWhat(file) << (file.lossy_characters == 1 ? " is" : " are")
          << " not in code page " << codepage
          << " and would be stored as '?' or a look-alike. "
          << HoldingSentence(file.holding, "every text of the file")
          << "; --lossy stores them as they come out\n";
      return;
    case JimmFileOutcome::kBadDate:
      out << file.name << " - not converted: "
          << file.bad_dates << " of " << Count(file.events, "date", "dates")
          << " not understood (the first: \""
          << Printable(file.first_bad_date)
          << "\"); no history written\n";
      return;
    default:
      break;
  }
  out << JimmLine(file) << '\n';
  if (file.kind != JimmFileOutcome::kConverted) return;
  if (file.past_gap > 0) {
    out << "  " << Count(file.past_gap, "event", "events")
        << " read past a gap in the record numbers ("
        << Count(file.missing_numbers, "number", "numbers") << " missing)\n";
  }
  if (!file.merged_into.empty()) {
    out << "  merged into the history of " << file.merged_into
        << ": " << Count(file.merged_added, "message", "messages")
        << " added, " << file.merged_duplicates << " already there\n";
  }
  if (file.lossy_texts > 0) {
    out << "  " << LossyWhat(file) << " not in code page " << codepage
        << ": stored as the nearest or '?'\n";
  }
  PrintBackups(console, file.backups);
}

int RunJimm(FileSystem* fs, const JimmCommandOptions& o, Console* console) {
  if (!FolderExists(fs, o.folder)) {
    PrintError(console, o.folder, "no such folder");
    return kExitFailed;
  }
  JimmOptions options;
  options.read_past_gaps = true;
  options.read_all_dates = true;
  options.merge_same_contact = true;
  options.refuse_lossy = !o.lossy;
  options.count_lossy = true;
  if (o.codepage.mode == CodePageChoice::Mode::kAuto) {
    options.codepage_auto = true;
  } else {
    // Tells when the system's code page is a guess.
    options.codepage = ResolveCodePage(fs, o.codepage, {},
                                       kScrambleInitialState, "", console);
  }
  JimmResult result;
  {
    JimmProgress progress(console);
    ConvertJimmFolder(fs, o.owner, NativeFolder(fs, o.folder), options,
                      &result, &progress);
  }
  if (options.codepage_auto && result.found > 0) {
    *console->err << "tovalmere: " << o.folder << ": "
                  << ((result.holding & CodePageBit(result.codepage)) != 0
                          ? "code page " + std::to_string(result.codepage) +
                                " holds every Jimm text; written in it"
                          : "no code page holds every Jimm text; written in "
                            "the system's code page " +
                                std::to_string(result.codepage))
                  << '\n';
  }

  // Anything but a converted file is a failure of the whole.
  bool all_converted = true;
  bool any = false;
  if (result.found == 0) {
    *console->out << "Not found Jimm files\n";
  } else {
    *console->out << "Find files: " << result.found << '\n';
  }
  for (const JimmFileOutcome& file : result.files) {
    PrintFile(file, result.codepage, console);
    if (file.kind == JimmFileOutcome::kConverted) {
      any = true;
    } else {
      all_converted = false;
    }
  }
  return any && all_converted ? kExitOk : kExitFailed;
}

}  // namespace

CommandRun AddJimmCommand(CLI::App* command) {
  DescribeCommand(
      command, "convert a folder of Jimm histories",
      "Converts the Jimm history files of FOLDER into history files in the "
      "same folder, with a report line per file. Records behind a gap in "
      "their numbers are read on; a second file of one contact is merged "
      "into the history of the first; dates without leading zeros or with a "
      "two-digit year are read. A file with a text the code page cannot "
      "hold (unless --lossy) or a date that is not understood is not "
      "converted.");
  auto o = std::make_shared<JimmCommandOptions>();
  command->add_option("FOLDER", o->folder, "the folder of Jimm files")
      ->required();
  AddUinOption(command, "--owner", &o->owner,
               "the owner's number, the sender of outgoing messages")
      ->required();
  CodePageChoice* choice = &o->codepage;
  AddCheckedOption(
      command, "--codepage", "N|auto",
      "code page the texts are written in: 874, 1250 to 1258 (default: the "
      "system's); auto: the system's when it holds every text, else the "
      "first that does",
      [](const std::string& value) -> std::string {
        CodePageChoice probe;
        std::string why;
        return ParseJimmCodePage(value, &probe, &why) ? std::string() : why;
      },
      [choice](const std::string& value) {
        std::string why;
        ParseJimmCodePage(value, choice, &why);
      });
  command->add_flag(
      "--lossy", o->lossy,
      "store characters the code page cannot hold as its nearest or '?' "
      "instead of refusing the file");
  return RunWith(o, RunJimm);
}

}  // namespace tovalmere
