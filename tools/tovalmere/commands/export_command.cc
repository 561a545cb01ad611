// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "commands/export_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "account/account_run.h"
#include "cli/command_util.h"
#include "cli/console.h"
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

ExportContact ContactOf(const AccountEntry& entry, int codepage) {
  ExportContact contact;
  contact.file = entry.name;
  contact.path = entry.path;
  contact.contact = entry.contact;
  contact.bytes = entry.size;
  contact.codepage = codepage;
  return contact;
}

// Hands each history of the run to the sink. A failure of the sink stops
// the export; a history that cannot be read is said on console->err,
// counted, and dropped from the export.
class ExportVisitor final : public AccountVisitor {
 public:
  ExportVisitor(AccountRun* run, ExportSink* sink, Console* console)
      : run_(run), sink_(sink), console_(console) {}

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
      return sink_->ProtectedContact(ContactOf(entry, run_->codepage()));
    return Status::OK();
  }

  Status Begin(const AccountEntry& entry) override {
    ExportContact contact = ContactOf(entry, run_->codepage());
    contact.identity = identity_;
    contact.identity_known = identity_known_;
    return sink_->BeginContact(contact);
  }
  // The file of the contact walked next, before it is read.
  void SetIdentity(const FileIdentity& id, bool known) {
    identity_ = id;
    identity_known_ = known;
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
    if (!read.ok()) {
      run_->progress()->Clear();
      PrintError(console_, entry.path,
                 "reading failed part-way (" + read.ToString() + "); left out");
      ++totals_.failed;
      return Status::OK();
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
    return Status::OK();
  }

 private:
  AccountRun* run_;
  ExportSink* sink_;
  Console* console_;
  Totals totals_;
  FileIdentity identity_;
  bool identity_known_ = false;
};

// The walk for a sink without makers: a history the sink holds as it is now
// is not read again.
Status WalkChanged(FileSystem* fs, AccountRun* run, ExportSink* sink,
                   ExportVisitor* visitor) {
  const std::vector<AccountEntry>& entries = run->entries();
  Status s;
  for (size_t i = 0; i < entries.size() && s.ok(); ++i) {
    const AccountEntry& e = entries[i];
    run->Tell(i, 0);
    // Asked before the reading: a history changed after this is read again
    // next time.
    FileIdentity id;
    const bool known = fs->Identity(e.native_path, &id).ok();
    ExportContact contact = ContactOf(e, run->codepage());
    contact.identity = id;
    contact.identity_known = known;
    bool unchanged = false;
    KeptContact kept;
    s = sink->Unchanged(contact, &unchanged, &kept);
    if (!s.ok()) break;
    if (unchanged) {
      visitor->Kept(kept);
      continue;
    }
    visitor->SetIdentity(id, known);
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
  MakerVisitor(const ExportSink* sink, int codepage, Ahead* ahead,
               std::string* made, const FileIdentity& identity,
               bool identity_known)
      : sink_(sink),
        codepage_(codepage),
        ahead_(ahead),
        made_(made),
        identity_(identity),
        identity_known_(identity_known) {}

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
    ExportContact contact = ContactOf(entry, codepage_);
    contact.identity = identity_;
    contact.identity_known = identity_known_;
    ahead_->began = ahead_->maker->Begin(contact);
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
  const ExportSink* sink_;
  int codepage_;
  Ahead* ahead_;
  std::string* made_;
  FileIdentity identity_;
  bool identity_known_;
};

// The walk for a sink with makers: each contact is made by a job of a
// WorkAhead (on a few threads where the file system bears them, else on
// this one at the contact's turn), and handed to the sink here, in order,
// with all that is said about it.
Status WalkAhead(FileSystem* fs, AccountRun* run, const ExportSink* sink,
                 ExportVisitor* visitor) {
  const std::vector<AccountEntry>& entries = run->entries();
  const size_t n = entries.size();
  std::vector<Ahead> aheads(n);
  auto make = [&](size_t i, std::string* made, bool tell) {
    // Asked before the reading: a history changed after this is read again
    // next time.
    FileIdentity id;
    const bool known = fs->Identity(entries[i].native_path, &id).ok();
    MakerVisitor maker(sink, run->codepage(), &aheads[i], made, id, known);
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
      n, std::vector<char>(n, 0),
      [&](size_t i, std::string* made) {
        make(i, made, false);
        return true;
      },
      limits);
  Status s;
  for (size_t i = 0; i < n && s.ok(); ++i) {
    run->Tell(i, 0);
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
  target.read_with = "state " + std::to_string(o.state);
  std::unique_ptr<ExportSink> sink;
  Status s = OpenExportSink(o.format, target, &sink);
  if (!s.ok()) {
    PrintError(console, "", s.ToString());
    return kExitFailed;
  }

  ExportVisitor visitor(&run, sink.get(), console);
  s = sink->NewMaker() != nullptr
          ? WalkAhead(fs, &run, sink.get(), &visitor)
          : WalkChanged(fs, &run, sink.get(), &visitor);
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
};

int RunExportLine(FileSystem* fs, const ExportLine& line, Console* console) {
  ExportOptions o = line.options;
  ParseExportFormat(line.format, &o.format);
  if (line.state.automatic) {
    PrintError(console, "export", "--state takes a number here, not auto");
    return kExitUsage;
  }
  o.state = line.state.value;
  return RunExport(fs, o, console);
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
                  "with one file per contact holding what dump writes, html a "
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
  AddStateOption(command, &line->state, &line->state_given);
  command->add_flag("--prune", o->prune,
                    "take out the contacts of an earlier export whose "
                    "histories are gone (kept and named without it)");
  command
      ->add_option(
          "--page-messages", o->page_messages,
          "html: at most this many messages on one page (default 5000)")
      ->type_name("N")
      ->check(CLI::Range(size_t{1}, size_t{1000000}));
  return RunWith(line, RunExportLine);
}

}  // namespace tovalmere
