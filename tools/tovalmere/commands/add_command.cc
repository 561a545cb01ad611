// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere add HISTORY --from UIN --time TIME --text TEXT`: one message
// stored at its place in time order, as the AddMessage export stores it.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "codepage/codepage_held.h"
#include "text/codepage_choice.h"
#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "account/history_survey.h"
#include "text/history_text.h"
#include "text/ole_date.h"
#include "ops/add_message.h"
#include "cli/options.h"
#include "text/utf8.h"
#include "util/text.h"

namespace tovalmere {

namespace {

struct AddOptions {
  std::string path;
  int32_t sender = 0;
  double time = 0;   // OLE Automation date
  std::string text;  // UTF-8
  int event_class = 1;
  // auto: the code page the history's texts are in.
  CodePageChoice codepage;
  // Store characters the code page cannot hold as its nearest or '?'.
  bool lossy = false;
  // Store the first kMaxTextLen bytes of a text that is longer.
  bool truncate = false;
};

// An event class: 0 to 255, in decimal.
bool ParseClass(const std::string& text, int* event_class) {
  if (text.empty() || text.size() > 3 || !IsAllDigits(text)) return false;
  const int v = std::stoi(text);
  if (v > 255) return false;
  *event_class = v;
  return true;
}

// The text in the code page the choice resolves to. A text the code page
// cannot hold is refused, naming the code pages that could, unless
// --lossy; a text longer than a record holds is refused unless --truncate.
// False, with the exit status in *status, when it is refused or is no UTF-8.
bool StoredText(FileSystem* fs, const AddOptions& o, Console* console,
                std::string* bytes, int* status) {
  std::u16string units;
  if (!Utf8ToUtf16(o.text, &units)) {
    PrintError(console, "", "the text is not UTF-8");
    *status = kExitUsage;
    return false;
  }
  // auto reads the code page from the history's own texts.
  std::vector<std::string> existing;
  if (fs->Exists(NativePath(o.path))) existing.push_back(NativePath(o.path));
  const int codepage = ResolveCodePage(fs, o.codepage, existing,
                                       kScrambleInitialState, o.path, console);
  size_t lossy = 0;
  TextToCodePage(o.text, codepage, bytes, &lossy);
  if (lossy > 0) {
    const std::string what =
        Plural(static_cast<int64_t>(lossy), "character", "characters") +
        " of the text " + (lossy == 1 ? "is" : "are") + " not in code page " +
        std::to_string(codepage);
    if (!o.lossy) {
      PrintError(console, o.path,
                 what +
                     " and would be stored as '?' or a look-alike; nothing "
                     "added. " +
                     HoldingSentence(
                         CodePagesHolding(units.data(), units.size()),
                         "the whole text") +
                     "; --lossy stores it as it comes out");
      *status = kExitFailed;
      return false;
    }
    PrintWarning(console, what + "; stored as the nearest or '?'");
  }
  if (bytes->size() > static_cast<size_t>(kMaxTextLen)) {
    const std::string what = "the text is " + std::to_string(bytes->size()) +
                             " bytes long in code page " +
                             std::to_string(codepage) + ", and a message holds " +
                             std::to_string(kMaxTextLen);
    if (!o.truncate) {
      PrintError(console, o.path,
                 what + "; nothing added. --truncate stores its first " +
                     std::to_string(kMaxTextLen) + " bytes");
      *status = kExitFailed;
      return false;
    }
    bytes->resize(static_cast<size_t>(kMaxTextLen));
    PrintWarning(console, what + "; only its first " +
                              std::to_string(kMaxTextLen) + " are stored");
  }
  return true;
}

// A message in a contact's history is either from the contact or from the
// owner; any other sender is most likely a mistyped number. Unless the
// history shows its owner, any sender but the contact may be it.
void WarnOfStranger(FileSystem* fs, const AddOptions& o, BufferedReader* file,
                    Console* console) {
  int32_t contact = 0, owner = 0;
  if (!ContactOfPath(o.path, fs->Separator(), &contact) ||
      o.sender == contact || !FindOwner(file, contact, &owner) ||
      o.sender == owner) {
    return;
  }
  PrintWarning(console, "sender " + UinText(o.sender) +
                            " is neither the contact (" + UinText(contact) +
                            ") nor the history's owner (" + UinText(owner) +
                            ")");
}

int RunAdd(FileSystem* fs, const AddOptions& o, Console* console) {
  std::string bytes;
  int refused = kExitFailed;
  if (!StoredText(fs, o, console, &bytes, &refused)) return refused;

  // What the history is beforehand: AddMessage answers alike for some
  // cases that people want told apart.
  const std::string native = NativePath(o.path);
  int32_t kind = 0;
  int64_t size = 0;
  if (!fs->Exists(native)) {
    if (!CanBeMade(fs, o.path, console)) return kExitFailed;
  } else {
    std::unique_ptr<BufferedReader> file;
    if (!OpenForReading(fs, o.path, console, &file, &kind, &size))
      return kExitFailed;
    if (kind == kKindOrdinary) WarnOfStranger(fs, o, file.get(), console);
  }

  NewMessage message;
  message.event_class = static_cast<uint8_t>(o.event_class);
  message.sender_uin = o.sender;
  message.time = o.time;
  message.text = bytes;
  AddMessageResult result;
  AddMessage(fs, native, message, &result);
  switch (result.outcome) {
    case AddMessageResult::kProtected:
      PrintError(console, o.path,
                 "protected history: left as it was, nothing added");
      return kExitFailed;
    case AddMessageResult::kStored:
      *console->out << o.path << ": message added\n";
      PrintBackups(console, result.backups);
      return kExitOk;
    case AddMessageResult::kBegun:
      *console->out << o.path << ": new history begun with the message\n";
      return kExitOk;
    case AddMessageResult::kNotHistory: {
      const std::string why = NotHistoryText(kind, size);
      PrintError(
          console, o.path,
          why.empty()
              ? "cannot be opened for writing (read-only?); nothing added"
              : why);
      return kExitFailed;
    }
    default:
      PrintError(console, o.path,
                 "the message could not be stored; the file is as it was");
      return kExitFailed;
  }
}

}  // namespace

CommandRun AddAddCommand(CLI::App* command) {
  DescribeCommand(
      command, "add one message to a history",
      "Adds one message to a history at its place in time order; a missing "
      "history is begun with it. A sender who is neither the contact nor the "
      "history's owner gets a warning, and the message is stored all the "
      "same.");
  auto o = std::make_shared<AddOptions>();
  command
      ->add_option("HISTORY", o->path,
                   "the history file (named by the contact's number)")
      ->required();
  AddUinOption(command, "--from", &o->sender,
               "the sender's number: the contact's for an incoming message, "
               "the owner's for "
               "an outgoing one")
      ->required();
  double* time = &o->time;
  AddCheckedOption(
      command, "--time", "TIME",
      "local time as \"YYYY-MM-DD HH:MM[:SS]\" or a date alone "
      "\"YYYY-MM-DD\" (midnight), kept as it is (no time zone), or a day "
      "number (days since 1899-12-30)",
      [](const std::string& value) -> std::string {
        double t;
        return ParseOleDate(value, &t)
                   ? std::string()
                   : "bad time \"" + value +
                         "\": use \"YYYY-MM-DD[ HH:MM[:SS]]\" or a day number";
      },
      [time](const std::string& value) { ParseOleDate(value, time); })
      ->required();
  command
      ->add_option("--text", o->text,
                   "the message, in UTF-8; stored in the code page")
      ->type_name("TEXT")
      ->required();
  int* event_class = &o->event_class;
  AddCheckedOption(
      command, "--class", "N", "the event class, 0 to 255 (default 1)",
      [](const std::string& value) {
        int probe;
        return ParseClass(value, &probe)
                   ? std::string()
                   : "a number from 0 to 255, not " + value;
      },
      [event_class](const std::string& value) {
        ParseClass(value, event_class);
      });
  AddCodePageChoiceOption(command, &o->codepage);
  command->add_flag(
      "--lossy", o->lossy,
      "store characters the code page cannot hold as its nearest or '?' "
      "instead of refusing the text");
  command->add_flag("--truncate", o->truncate,
                    "store the first " + std::to_string(kMaxTextLen) +
                        " bytes of a longer text instead of refusing it");
  return RunWith(o, RunAdd);
}

}  // namespace tovalmere
