// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "commands/export_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "account/account_run.h"
#include "cli/account_options.h"
#include "cli/command_util.h"
#include "cli/console.h"
#include "cli/open_path.h"
#include "cli/options.h"
#include "commands/commands.h"
#include "export/private_files.h"
#include "util/work_ahead.h"

namespace tovalmere {

namespace {

struct Totals {
  int64_t contacts = 0;
  int64_t messages = 0;
  int64_t damaged_histories = 0;
  int64_t skipped = 0;
  int64_t failed = 0;
  int64_t unchanged = 0;  // of contacts: held as they are, not read again
};

// With the history file's identity as it is now, before it is read.
ExportContact ContactOf(FileSystem* fs, const AccountEntry& entry) {
  ExportContact contact;
  contact.has_identity =
      fs->Identity(entry.native_path, &contact.identity).ok();
  contact.file = entry.name;
  contact.path = entry.path;
  contact.contact = entry.contact;
  contact.bytes = entry.size;
  contact.codepage = entry.codepage;
  contact.name = entry.contact_name;
  return contact;
}

// The window's bounds as text, to compare with what an earlier export
// recorded.
std::string WindowText(const TimeWindow& window) {
  char bounds[64];
  std::snprintf(bounds, sizeof bounds, "%d %.17g %d %.17g", window.has_since,
                window.since, window.has_until, window.until);
  return bounds;
}

std::string ReadingText(const TimeWindow& window, const ContactNames* names) {
  return WindowText(window) + "\n" +
         (names != nullptr ? names->Text() : std::string());
}

// Hands each history of the run to the sink. A failure of the sink stops
// the export; a history that cannot be read is said on console->err,
// counted, and dropped from the export.
class ExportVisitor final : public AccountVisitor {
 public:
  ExportVisitor(FileSystem* fs, AccountRun* run, ExportSink* sink,
                Console* console)
      : fs_(fs), run_(run), sink_(sink), console_(console) {}

  const Totals& totals() const { return totals_; }

  WalkOptions::Text TextForm() const override { return sink_->TextForm(); }

  Status Unread(const AccountEntry& entry, const Status& opened,
                HistoryKind kind, const std::string& why) override {
    run_->progress()->Clear();
    if (!opened.ok()) {
      PrintError(console_, entry.path, "cannot be read: " + opened.ToString());
      ++totals_.failed;
      return Status::OK();
    }
    *console_->out << entry.path << ": skipped, " << why << '\n';
    ++totals_.skipped;
    if (kind == HistoryKind::kProtected)
      return sink_->ProtectedContact(ContactOf(fs_, entry));
    return Status::OK();
  }

  Status Begin(const AccountEntry& entry) override {
    return sink_->BeginContact(ContactOf(fs_, entry));
  }
  // A contact the sink holds as the history is now.
  void Kept(const KeptContact& kept) {
    ++totals_.contacts;
    ++totals_.unchanged;
    totals_.messages += kept.messages;
    if (kept.damaged) ++totals_.damaged_histories;
  }
  // Begin, for a contact that one of the sink's makers took in.
  Status Made(std::unique_ptr<ContactMaker> maker, std::string made) {
    return sink_->Made(std::move(maker), std::move(made));
  }

  Status Piece(const WalkPiece& piece) override {
    return sink_->Message(piece);
  }

  Status End(const AccountEntry& entry, const Status& read,
             const ContactTally& tally) override {
    Status s = sink_->EndContact(read, tally);
    if (!s.ok()) return s;
    Count(entry, read, tally);
    return Status::OK();
  }

  // In place of Begin ... End, for a contact the sink holds unchanged.
  Status Carry(const AccountEntry& entry) {
    ContactTally tally;
    Status s = sink_->Carry(ContactOf(fs_, entry), &tally);
    if (s.ok()) {
      Count(entry, Status::OK(), tally);
      ++totals_.unchanged;
    }
    return s;
  }

 private:
  void Count(const AccountEntry& entry, const Status& read,
             const ContactTally& tally) {
    if (!read.ok()) {
      run_->progress()->Clear();
      PrintError(console_, entry.path,
                 "reading failed part-way (" + read.ToString() + "); left out");
      ++totals_.failed;
      return;
    }
    ++totals_.contacts;
    totals_.messages += tally.messages();
    if (tally.damaged_stretches > 0 || tally.cut_short) {
      ++totals_.damaged_histories;
      run_->progress()->Clear();
      std::ostream& out = *console_->out;
      out << entry.path << ": exported with ";
      if (tally.damaged_stretches > 0) {
        out << Plural(tally.damaged_bytes, "damaged byte", "damaged bytes")
            << " in " << Plural(tally.damaged_stretches, "stretch", "stretches")
            << " marked" << (tally.cut_short ? " and " : "");
      }
      if (tally.cut_short) out << "its cut-short last record marked";
      out << '\n';
    }
  }

  FileSystem* fs_;
  AccountRun* run_;
  ExportSink* sink_;
  Console* console_;
  Totals totals_;
};

// The walk for a sink without makers: a carried contact is not read, nor
// one the sink holds as its history is now.
Status WalkChanged(FileSystem* fs, AccountRun* run, ExportSink* sink,
                   const std::vector<char>& carried, ExportVisitor* visitor) {
  const std::vector<AccountEntry>& entries = run->entries();
  Status s;
  for (size_t i = 0; i < entries.size() && s.ok(); ++i) {
    const AccountEntry& e = entries[i];
    run->Tell(i, 0);
    if (carried[i]) {
      s = visitor->Carry(e);
      continue;
    }
    bool holds = false;
    KeptContact kept;
    // Asked before the reading: a history changed after this is read again
    // next time.
    s = sink->Holds(ContactOf(fs, e), &holds, &kept);
    if (!s.ok()) break;
    if (holds) {
      visitor->Kept(kept);
      continue;
    }
    s = run->WalkOne(i, visitor, true);
  }
  run->progress()->Clear();
  return s;
}

// What became of one history in a maker of the sink.
struct Ahead {
  bool unread = false;  // then opened, kind, why
  Status opened;
  HistoryKind kind = HistoryKind::kNotHistory;
  std::string why;
  std::unique_ptr<ContactMaker> maker;
  Status began;  // the maker's Begin
  Status read;   // then tally
  ContactTally tally;
};

// Walks a history into a maker of the sink, touching nothing else: any
// thread may do it.
class MakerVisitor final : public AccountVisitor {
 public:
  MakerVisitor(FileSystem* fs, const ExportSink* sink,
               Ahead* ahead, std::string* made)
      : fs_(fs), sink_(sink), ahead_(ahead), made_(made) {}

  WalkOptions::Text TextForm() const override { return sink_->TextForm(); }
  Status Unread(const AccountEntry&, const Status& opened, HistoryKind kind,
                const std::string& why) override {
    ahead_->unread = true;
    ahead_->opened = opened;
    ahead_->kind = kind;
    ahead_->why = why;
    return Status::OK();
  }
  Status Begin(const AccountEntry& entry) override {
    ahead_->maker = sink_->NewMaker();
    ahead_->began = ahead_->maker->Begin(ContactOf(fs_, entry));
    return ahead_->began;
  }
  Status Piece(const WalkPiece& piece) override {
    ahead_->maker->Piece(piece);
    return Status::OK();
  }
  Status End(const AccountEntry&, const Status& read,
             const ContactTally& tally) override {
    ahead_->read = read;
    ahead_->tally = tally;
    if (read.ok()) ahead_->maker->End(tally, made_);
    return Status::OK();
  }

 private:
  FileSystem* fs_;
  const ExportSink* sink_;
  Ahead* ahead_;
  std::string* made_;
};

// The walk for a sink with makers: each contact is made by a job of a
// WorkAhead (on a few threads where the file system bears them, else on
// this one at the contact's turn), and handed to the sink here, in order,
// with all that is said about it. A carried contact is not read.
Status WalkAhead(FileSystem* fs, AccountRun* run, const ExportSink* sink,
                 const std::vector<char>& carried, ExportVisitor* visitor) {
  const std::vector<AccountEntry>& entries = run->entries();
  const size_t n = entries.size();
  std::vector<Ahead> aheads(n);
  auto make = [&](size_t i, std::string* made, bool tell) {
    MakerVisitor maker(fs, sink, &aheads[i], made);
    run->WalkOne(i, &maker, tell);
  };
  WorkAhead::Limits limits;
  const unsigned cores = std::thread::hardware_concurrency();
  if (fs->ThreadSafe() && cores >= 2) {
    limits.threads = std::min(sink->MakerThreads(), cores);
    // The made contacts wait in memory for their turn; no thread begins
    // another while they hold this much (a bound on the count too held the
    // threads back on many small histories).
    limits.max_items = n;
    limits.max_bytes = size_t{4} << 20;
  }
  WorkAhead ahead(
      n, carried,
      [&](size_t i, std::string* made) {
        make(i, made, false);
        return true;
      },
      limits);
  Status s;
  for (size_t i = 0; i < n && s.ok(); ++i) {
    run->Tell(i, 0);
    if (carried[i]) {
      s = visitor->Carry(entries[i]);
      continue;
    }
    std::string made;
    try {
      bool flag = false;
      WorkAhead::Taken taken;
      while ((taken = ahead.TakeWithin(i, std::chrono::milliseconds(100), &flag,
                                       &made)) == WorkAhead::Taken::kNotYet) {
        run->Tell(i, 0);
      }
      if (taken == WorkAhead::Taken::kYours) make(i, &made, true);
    } catch (const std::bad_alloc&) {
      s = Status::IOError(entries[i].path, "out of memory");
      break;
    } catch (const std::exception& e) {
      s = Status::IOError(entries[i].path, e.what());
      break;
    }
    Ahead& a = aheads[i];
    if (a.unread) {
      s = visitor->Unread(entries[i], a.opened, a.kind, a.why);
    } else {
      s = a.began;
      if (s.ok()) s = visitor->Made(std::move(a.maker), std::move(made));
      if (s.ok()) s = visitor->End(entries[i], a.read, a.tally);
    }
    a = Ahead();
  }
  run->progress()->Clear();
  return s;
}

}  // namespace

int RunExport(FileSystem* fs, const ExportOptions& o, Console* console) {
  AccountRequest request;
  request.folder = o.folder;
  request.has_contact = o.has_contact;
  request.contact = o.contact;
  request.codepage = o.codepage;
  request.state = o.state;
  request.needs_histories = true;
  request.doing = "exported";
  request.names = o.names;
  request.window = o.window;
  AccountRun run;
  if (!run.Open(fs, request, console)) return kExitFailed;

  // Before the first file of the export is made.
  std::vector<std::string> paths;
  for (const AccountEntry& e : run.entries()) paths.push_back(e.native_path);
  KeepAsPrivateAs(paths);
  ExportTarget target;
  target.fs = fs;
  target.out = o.out;
  target.source = o.folder;
  target.tool_version = o.tool_version;
  target.page_messages = o.page_messages;
  target.state = o.state;
  target.spreadsheet = o.spreadsheet;
  target.names = o.names;
  target.reading = ReadingText(o.window, o.names.get());
  // Names are not among them: a database takes a changed name without
  // reading the history again.
  target.read_with = "state " + std::to_string(o.state);
  if (o.window.active())
    target.read_with += " " + WindowText(o.window);
  std::unique_ptr<ExportSink> sink;
  Status s = OpenExportSink(o.format, target, &sink);
  if (!s.ok()) {
    PrintError(console, "", s.ToString());
    return kExitFailed;
  }

  std::vector<char> carried;
  for (const AccountEntry& e : run.entries())
    carried.push_back(sink->Unchanged(ContactOf(fs, e)));
  ExportVisitor visitor(fs, &run, sink.get(), console);
  s = sink->NewMaker() != nullptr
          ? WalkAhead(fs, &run, sink.get(), carried, &visitor)
          : WalkChanged(fs, &run, sink.get(), carried, &visitor);
  std::vector<std::string> gone;
  if (s.ok() && !o.has_contact) {
    std::vector<std::string> present;
    for (const AccountEntry& e : run.entries()) present.push_back(e.name);
    s = sink->Gone(present, o.prune, &gone);
  }
  const Totals& totals = visitor.totals();
  const Status finished = sink->Finish(s);
  console->out->flush();
  if (!s.ok() || !finished.ok()) {
    const Status& failure = s.ok() ? finished : s;
    std::string why = failure.ToString();
    if (failure.IsNoSpace() && why.find("disk is full") == std::string::npos) {
      why = "the disk is full: " + why;
    }
    PrintError(console, "",
               why +
                   "; the export was stopped, and nothing half-written is left "
                   "in " +
                   o.out);
    return kExitFailed;
  }
  *console->out << o.folder << " -> " << o.out << ": "
                << Plural(totals.contacts, "contact", "contacts")
                << " exported ("
                << Plural(totals.messages, "message", "messages") << ", "
                << totals.damaged_histories << " with damage marked), "
                << totals.skipped << " skipped, " << totals.failed
                << " failed\n";
  if (totals.unchanged > 0) {
    *console->out << Plural(totals.unchanged, "contact", "contacts")
                  << " unchanged since the last export, not read again\n";
  }
  if (!gone.empty()) {
    std::string names;
    for (const std::string& g : gone) names += (names.empty() ? "" : ", ") + g;
    *console->out << (o.prune ? "removed " : "kept ")
                  << Plural(static_cast<int64_t>(gone.size()), "contact",
                            "contacts")
                  << (gone.size() == 1 ? " whose history is gone from "
                                       : " whose histories are gone from ")
                  << o.folder << ": "
                  << names
                  << (o.prune ? "\n" : " (--prune removes them)\n");
  }
  return totals.failed == 0 ? kExitOk : kExitFailed;
}

namespace {

// "sqlite (default), html, json or csv".
std::string FormatHelp() {
  const std::vector<std::string> names = ExportFormatNames();
  std::string help = names[0] + " (default)";
  for (size_t i = 1; i < names.size(); ++i)
    help += (i + 1 < names.size() ? ", " : " or ") + names[i];
  return help;
}

struct ExportLine {
  ExportOptions options;
  std::string format = ExportFormatNames()[0];
  StateChoice state;
  bool state_given = false;
  AccountFilter filter;
  bool open = false;  // show the export once made
};

// What --open shows: the index page of an HTML export, the folder of the
// others (for a database, the folder it is in).
std::string OpenedPath(const ExportOptions& o) {
  if (o.format == ExportFormat::kHtml) return o.out + "/index.html";
  if (o.format != ExportFormat::kSqlite) return o.out;
  const size_t cut = o.out.find_last_of("/\\");
  return cut == std::string::npos ? "." : o.out.substr(0, cut + 1);
}

int RunExportLine(FileSystem* fs, const ExportLine& line, Console* console) {
  ExportOptions o = line.options;
  ParseExportFormat(line.format, &o.format);
  if (!PrepareAccountFilter(fs, line.filter, console, &o.names))
    return kExitUsage;
  o.window = line.filter.window;
  if (line.state.automatic) {
    PrintError(console, "export", "--state takes a number here, not auto");
    return kExitUsage;
  }
  o.state = line.state.value;
  if (o.spreadsheet && o.format != ExportFormat::kCsv) {
    PrintError(console, "export", "--spreadsheet is for --format csv");
    return kExitUsage;
  }
  const int status = RunExport(fs, o, console);
  std::string why;
  if (line.open && status == kExitOk && !OpenInSystem(OpenedPath(o), &why))
    PrintWarning(console, OpenedPath(o) + " was not opened: " + why);
  return status;
}

}  // namespace

CommandRun AddExportCommand(CLI::App* command) {
  DescribeCommand(command, "export an account's histories for other programs",
                  "Exports every history of the account folder FOLDER (or one "
                  "contact's) into "
                  "OUT, texts unscrambled and in UTF-8: sqlite makes one "
                  "SQLite database with "
                  "a full-text index (docs/export.md gives its schema), json "
                  "and csv a folder "
                  "with one file per contact holding what dump writes, txt "
                  "the same with one readable text file per contact, html a "
                  "static web site "
                  "that opens from the disk in any browser (an index of the "
                  "contacts, pages "
                  "per contact grouped by day, a search box on every page). "
                  "Exporting again "
                  "into the same OUT brings it up to date; a folder export "
                  "appears only once "
                  "complete, replacing the earlier one, and one export into "
                  "an OUT runs at a time. OUT must be new, "
                  "empty, or an earlier "
                  "export of the same format; damaged stretches are exported "
                  "marked as such.");
  auto line = std::make_shared<ExportLine>();
  ExportOptions* o = &line->options;
  o->tool_version = TOVALMERE_VERSION;
  command->add_option("FOLDER", o->folder, "the account's history folder")
      ->required();
  command
      ->add_option("OUT", o->out,
                   "the database file (sqlite) or folder (the others)")
      ->required();
  command->add_option("--format", line->format, FormatHelp())
      ->type_name("FORMAT")
      ->check(CLI::IsMember(ExportFormatNames()));
  AddContactOption(command, &o->has_contact, &o->contact);
  AddCodePageChoiceOption(command, &o->codepage);
  AddStateOption(command, &line->state, &line->state_given, false);
  AddAccountFilterOptions(command, &line->filter);
  command->add_flag("--open", line->open,
                    "then open the index page (html), or the folder of the "
                    "export, in the system's browser or file manager");
  command->add_flag("--prune", o->prune,
                    "take out the contacts of an earlier export whose "
                    "histories are gone (kept and named without it)");
  command
      ->add_option(
          "--page-messages", o->page_messages,
          "html: at most this many messages on one page (default 5000)")
      ->type_name("N")
      ->check(CLI::Range(size_t{1}, size_t{1000000}));
  command->add_flag("--spreadsheet", o->spreadsheet,
                    "csv: for spreadsheets: a byte-order mark, CRLF line ends, "
                    "and a text beginning with = + - @, a tab or a CR gets a "
                    "leading apostrophe");
  return RunWith(line, RunExportLine);
}

}  // namespace tovalmere
