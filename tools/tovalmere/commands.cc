// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "commands.h"

#include <cstdlib>
#include <memory>

#include "command_util.h"
#include "console.h"
#include "history/hist_event.h"
#include "piece_reader.h"
#include "ole_date.h"
#include "state_guess.h"

namespace tovalmere {

namespace {

using Type = HistoryPiece::Type;

// Collects the texts of a history for the state guess, from its start.
StateGuess GuessState(BufferedFile* file, int codepage) {
  // Reads with a reader of its own and rewinds the file afterwards, because RunDump goes on to
  // read the same file from its start.
  StateGuesser guesser(codepage);
  file->Seek(0);
  PieceReader reader(file);
  HistoryPiece piece;
  // The sample size is tested before the next piece is read, so a long history is not read to its
  // end once there is enough text.
  while (guesser.sample_bytes() < StateGuesser::kMaxSampleBytes && reader.Next(&piece)) {
    if (piece.type == Type::kEvent) guesser.AddText(piece.event.SenderUin, piece.text);
  }
  file->Seek(0);
  return guesser.Best();
}

}  // namespace

void PrintError(Console* console, const std::string& what, const std::string& why) {
  *console->err << "tovalmere: " << (what.empty() ? "" : what + ": ") << why << '\n';
}

bool ParseStateChoice(const std::string& text, StateChoice* choice) {
  if (text == "auto") {
    choice->automatic = true;
    return true;
  }
  // A bare "0x" is too short to count as hex; it goes on as decimal and is refused for its 'x'.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  // Letting only digits through keeps out the signs and blanks that strtol would accept. Three
  // digits bound the value at 999 or 0xFFF, well inside a long.
  if (digits.empty() || digits.size() > 3 ||
      digits.find_first_not_of(allowed) != std::string::npos) {
    return false;
  }
  const long v = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
  // The value must fit the uint8_t below: "255" and "0xff" pass, "256" and "0x100" do not. After a
  // refusal *choice is as it was.
  if (v > 255) return false;
  choice->automatic = false;
  choice->value = static_cast<uint8_t>(v);
  return true;
}

int RunDump(FileSystem* fs, const DumpOptions& options, Console* console) {
  std::unique_ptr<BufferedFile> file;
  int32_t kind = 0;
  int64_t size = 0;
  if (!OpenForReading(fs, options.path, console, &file, &kind, &size)) return kExitFailed;
  const std::string not_history = NotHistoryText(kind, size);
  if (!not_history.empty()) {
    PrintError(console, options.path, not_history);
    return kExitFailed;
  }
  if (kind == kKindProtected) {
    PrintError(console, options.path, "protected history: its content cannot be read");
    return kExitFailed;
  }

  DumpContext context;
  context.has_contact = ContactOfPath(options.path, fs->Separator(), &context.contact);
  context.codepage = options.codepage;
  context.state = options.state.value;
  // The state set above stands unless "auto" was chosen, when the guess replaces it. The guess is
  // told on err, so that out carries nothing but the dump.
  if (options.state.automatic) {
    const StateGuess guess = GuessState(file.get(), options.codepage);
    *console->err << "tovalmere: " << options.path << ": " << DescribeGuess(guess) << '\n';
    context.state = guess.state;
  }

  std::unique_ptr<DumpWriter> writer = NewDumpWriter(options.format, console->out);
  writer->Begin();
  PieceReader reader(file.get());
  HistoryPiece piece;
  while (reader.Next(&piece)) writer->Write(MakeDumpRecord(piece, context));
  writer->End();
  console->out->flush();
  // The loop above cannot tell a failed read from the end of the file, so the status is asked
  // here. The records read before a failure are already written: the dump is then partial and the
  // exit status kExitFailed.
  if (!file->status().ok()) {
    PrintError(console, options.path, "reading failed: " + file->status().ToString());
    return kExitFailed;
  }
  return kExitOk;
}

namespace {

void Line(Console* console, const char* key, const std::string& value) {
  // Pads the label to 15 columns so that the values line up. resize would also cut a longer label;
  // the longest one used, "order breaks:", has 13 characters.
  std::string label = std::string(key) + ":";
  label.resize(15, ' ');
  *console->out << "  " << label << value << '\n';
}

// Checks one file; false when it has a problem.
bool CheckOne(FileSystem* fs, const std::string& path, const CheckOptions& options,
              Console* console) {
  std::unique_ptr<BufferedFile> file;
  int32_t kind = 0;
  int64_t size = 0;
  // The path is printed as a heading only once the file is open; a file that cannot be opened gets
  // just its message on err.
  if (!OpenForReading(fs, path, console, &file, &kind, &size)) return false;
  *console->out << path << '\n';
  const std::string not_history = NotHistoryText(kind, size);
  if (!not_history.empty()) {
    Line(console, "kind", not_history);
    Line(console, "result", "problem: not a history file");
    return false;
  }
  // Passes as "ok" because nothing past the kind is examined, so there is no finding to report.
  if (kind == kKindProtected) {
    Line(console, "kind", "protected history (not read beyond its first four bytes)");
    Line(console, "result", "ok");
    return true;
  }

  int32_t contact = 0;
  const bool has_contact = ContactOfPath(path, fs->Separator(), &contact);
  StateGuesser guesser(options.codepage);
  Survey f;
  // The guesser is handed in only when a state was given, the same condition under which the state
  // line is printed below.
  const Status read = SurveyHistory(file.get(), has_contact, contact,
                                    options.state_given ? &guesser : nullptr, &f);
  if (!read.ok()) {
    PrintError(console, path, "reading failed: " + read.ToString());
    Line(console, "result", "problem: reading failed");
    return false;
  }

  Line(console, "kind", "ordinary history");
  Line(console, "events", std::to_string(f.events));
  Line(console, "owner", !has_contact    ? "unknown (the file name is no contact number)"
                         : f.owner_known ? std::to_string(f.owner)
                                         : "none (no outgoing event)");
  Line(console, "first time", f.events > 0 ? TimeText(f.first_time) : "none");
  Line(console, "last time", f.events > 0 ? TimeText(f.last_time) : "none");
  Line(console, "order breaks", std::to_string(f.order_breaks));
  Line(console, "damaged", std::to_string(f.damaged_bytes) + " bytes in " +
                               std::to_string(f.damaged_stretches) + " stretch" +
                               (f.damaged_stretches == 1 ? "" : "es"));
  if (f.cut_short) {
    // A record is 37 bytes and its text. With the fixed part whole, TextLen is known: a TextLen of
    // 100 gives 137, and a tail of 60 bytes reads "has 60 of 137 bytes". Otherwise only the 37 can
    // be named. Widening to int64_t keeps the sum from overflowing.
    const std::string whole = f.tail.head_complete
                                  ? std::to_string(37 + int64_t{f.tail.event.TextLen})
                                  : "37 (of the fixed part)";
    Line(console, "tail", "cut short: record at offset " + std::to_string(f.tail.offset) +
                              " has " + std::to_string(f.tail.length) + " of " + whole +
                              " bytes");
  } else {
    Line(console, "tail", "complete");
  }
  if (options.state_given) {
    if (options.state.automatic) {
      Line(console, "state", DescribeGuess(guesser.Best()));
    } else if (guesser.sample_bytes() == 0) {
      // With no text sampled there is nothing to take a percentage of, so the score is left out.
      Line(console, "state", StateName(options.state.value) + ": no text to judge by");
    } else {
      char buf[96];
      std::snprintf(buf, sizeof buf, ": %.1f%% of %zu text bytes read as text",
                    100 * guesser.Score(options.state.value), guesser.sample_bytes());
      Line(console, "state", StateName(options.state.value) + buf);
    }
  }

  // Only the three findings below make a file fail; the state line has no say in it. A history
  // both damaged and cut short ends with "problem: damaged, cut short".
  std::string problems;
  auto add = [&problems](const std::string& p) {
    problems += (problems.empty() ? "" : ", ") + p;
  };
  if (f.order_breaks > 0) add("out of time order");
  if (f.damaged_bytes > 0) add("damaged");
  if (f.cut_short) add("cut short");
  Line(console, "result", problems.empty() ? "ok" : "problem: " + problems);
  return problems.empty();
}

}  // namespace

int RunCheck(FileSystem* fs, const CheckOptions& options, Console* console) {
  bool all_ok = true;
  for (size_t i = 0; i < options.paths.size(); ++i) {
    if (i > 0) *console->out << '\n';
    // A bad file does not end the run: each path is checked, and one failure is enough for
    // kExitFailed. An empty list gives kExitOk.
    if (!CheckOne(fs, options.paths[i], options, console)) all_ok = false;
    // Flushed after each file, so that its report is out before messages about the next one go to
    // err.
    console->out->flush();
  }
  return all_ok ? kExitOk : kExitFailed;
}

}  // namespace tovalmere
