// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere dump HISTORY`: every piece of a history, in one of three forms.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "codepage/codepage.h"
#include "text/codepage_choice.h"
#include "cli/account_options.h"
#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "account/dump_writer.h"
#include "cli/options.h"
#include "account/history_walk.h"
#include "text/state_guess.h"

namespace tovalmere {

namespace {

struct DumpOptions {
  std::string path;  // UTF-8, as typed
  DumpFormat format = DumpFormat::kText;
  CodePageChoice codepage;
  StateChoice state;
  bool state_given = false;
  bool spreadsheet = false;  // csv: made for spreadsheets
  AccountFilter filter;
};

// The form a --format value names; false for none.
bool ParseFormat(const std::string& name, DumpFormat* format) {
  if (name != "text" && name != "json" && name != "csv" && name != "txt")
    return false;
  *format = name == "json"  ? DumpFormat::kJson
            : name == "csv" ? DumpFormat::kCsv
            : name == "txt" ? DumpFormat::kTxt
                            : DumpFormat::kText;
  return true;
}

// Collects the texts of a history for the state guess, from its start.
StateGuess GuessState(BufferedReader* file, int codepage) {
  StateGuesser guesser(codepage);
  file->Seek(0);
  WalkOptions stored;
  stored.text = WalkOptions::Text::kStored;
  std::unique_ptr<HistoryWalk> walk;
  HistoryWalk::Over(file, false, 0, stored, &walk);
  WalkPiece piece;
  while (guesser.sample_bytes() < StateGuesser::kMaxSampleBytes &&
         walk->Next(&piece)) {
    if (piece.kind == WalkPiece::Kind::kEvent) {
      guesser.AddText(piece.sender, piece.text);
    }
  }
  file->Seek(0);
  return guesser.Best();
}

int RunDump(FileSystem* fs, const DumpOptions& options, Console* console) {
  if (options.spreadsheet && options.format != DumpFormat::kCsv) {
    PrintError(console, "dump", "--spreadsheet is for --format csv");
    return kExitUsage;
  }
  std::shared_ptr<const ContactNames> names;
  if (!PrepareAccountFilter(fs, options.filter, console, &names))
    return kExitUsage;
  std::unique_ptr<BufferedReader> file;
  if (!OpenOrdinaryHistory(
          fs, options.path,
          {"", "protected history: its content cannot be read"}, console,
          &file)) {
    return kExitFailed;
  }

  int32_t contact = 0;
  const bool has_contact =
      ContactOfPath(options.path, fs->Separator(), &contact);
  WalkOptions reading;
  reading.state = options.state.value;
  if (options.state.automatic) {
    // The state's score needs a code page; the one named, else the system's.
    const int scoring = options.codepage.mode == CodePageChoice::Mode::kNamed
                            ? options.codepage.codepage
                            : SystemAnsiCodePage();
    const StateGuess guess = GuessState(file.get(), scoring);
    *console->err << "tovalmere: " << options.path << ": "
                  << DescribeGuess(guess) << '\n';
    reading.state = guess.state;
  }
  reading.codepage =
      ResolveCodePage(fs, options.codepage, {NativePath(options.path)},
                      reading.state, options.path, console);
  file->Seek(0);
  reading.window = options.filter.window;
  std::unique_ptr<HistoryWalk> walk;
  const Status opened =
      HistoryWalk::Over(file.get(), has_contact, contact, reading, &walk);
  if (!opened.ok()) {
    PrintError(console, options.path, opened.ToString());
    return kExitFailed;
  }

  DumpStyle style;
  style.contact = FileNameOf(options.path, fs->Separator());
  style.spreadsheet = options.spreadsheet;
  style.names = names.get();
  if (names != nullptr && has_contact) style.name = names->NameOf(contact);
  std::unique_ptr<DumpWriter> writer =
      NewDumpWriter(options.format, console->out, style);
  writer->Begin();
  WalkPiece piece;
  while (walk->Next(&piece)) writer->Write(piece);
  writer->End();
  console->out->flush();
  if (!file->status().ok()) {
    PrintError(console, options.path,
               "reading failed: " + file->status().ToString());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

CommandRun AddDumpCommand(CLI::App* command) {
  DescribeCommand(
      command, "show every event of a history",
      "Shows every event of a history: time, direction, sender, class, message "
      "type and text. Damaged stretches and a cut-short tail are shown too. "
      "JSON "
      "and CSV give one record per piece of the file with the same fields for "
      "every record; txt is the history to read and search in an editor, "
      "grouped by day.");
  auto o = std::make_shared<DumpOptions>();
  command->add_option("HISTORY", o->path, "the history file")->required();
  DumpFormat* format = &o->format;
  AddCheckedOption(
      command, "--format", "FORMAT", "text (default), txt, json or csv",
      [](const std::string& value) {
        DumpFormat probe;
        return ParseFormat(value, &probe)
                   ? std::string()
                   : "text, txt, json or csv, not " + value;
      },
      [format](const std::string& value) { ParseFormat(value, format); });
  AddCodePageChoiceOption(command, &o->codepage);
  AddStateOption(command, &o->state, &o->state_given);
  command->add_flag("--spreadsheet", o->spreadsheet,
                    "csv: for spreadsheets: a byte-order mark, CRLF line ends, "
                    "and a text beginning with = + - @, a tab or a CR gets a "
                    "leading apostrophe");
  AddAccountFilterOptions(command, &o->filter);
  return RunWith(o, RunDump);
}

}  // namespace tovalmere
