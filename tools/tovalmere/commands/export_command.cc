// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "commands/export_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "account/account_folder.h"
#include "account/account_progress.h"
#include "cli/command_util.h"
#include "commands/commands.h"
#include "export/private_files.h"
#include "cli/console.h"
#include "account/history_walk.h"
#include "cli/options.h"

namespace tovalmere {

namespace {

struct Totals {
  int64_t contacts = 0;
  int64_t messages = 0;
  int64_t damaged_histories = 0;
  int64_t skipped = 0;
  int64_t failed = 0;
};

// Walks one history into the sink. A failure of the sink is returned; a
// history that cannot be read is said on console->err, counted, and
// dropped from the export.
Status ExportOne(FileSystem* fs, const AccountEntry& entry,
                 const WalkOptions& options, ExportSink* sink,
                 AccountProgress* progress, size_t done, int64_t bytes_before,
                 Totals* totals, Console* console) {
  ExportContact contact;
  contact.file = entry.name;
  contact.path = entry.path;
  contact.contact = entry.contact;
  contact.bytes = entry.size;
  contact.codepage = options.codepage;
  HistoryKind kind;
  std::string why;
  std::unique_ptr<HistoryWalk> walk;
  Status s = HistoryWalk::Open(fs, entry.native_path, true, entry.contact,
                               options, &kind, &why, &walk);
  if (!s.ok() || kind != HistoryKind::kOrdinary) {
    progress->Clear();
    if (!s.ok()) {
      PrintError(console, entry.path, "cannot be read: " + s.ToString());
      ++totals->failed;
    } else {
      *console->out << entry.path << ": skipped, " << why << '\n';
      ++totals->skipped;
      if (kind == HistoryKind::kProtected)
        return sink->ProtectedContact(contact);
    }
    return Status::OK();
  }

  s = sink->BeginContact(contact);
  if (!s.ok()) return s;

  ExportSummary summary;
  WalkPiece piece;
  int64_t pieces = 0;
  while (walk->Next(&piece)) {
    s = sink->Message(piece);
    if (!s.ok()) return s;
    switch (piece.kind) {
      case WalkPiece::Kind::kEvent:
        if (summary.events == 0) summary.first_time = piece.order_time;
        summary.last_time = piece.order_time;
        ++summary.events;
        ++(piece.incoming ? summary.incoming : summary.outgoing);
        if (!summary.owner_known && !piece.incoming) {
          summary.owner_known = true;
          summary.owner = piece.sender;
        }
        break;
      case WalkPiece::Kind::kDamaged:
        summary.damaged_bytes += piece.length;
        ++summary.damaged_stretches;
        break;
      case WalkPiece::Kind::kCutShort:
        summary.cut_short = true;
        break;
    }
    if (++pieces % 4096 == 0)
      progress->Update(done, bytes_before + walk->position());
  }
  summary.status = walk->status();
  s = sink->EndContact(summary);
  if (!s.ok()) return s;

  if (!summary.status.ok()) {
    progress->Clear();
    PrintError(console, entry.path,
               "reading failed part-way (" + summary.status.ToString() +
                   "); left out");
    ++totals->failed;
    return Status::OK();
  }
  ++totals->contacts;
  totals->messages += summary.events;
  if (summary.damaged_stretches > 0 || summary.cut_short) {
    ++totals->damaged_histories;
    progress->Clear();
    *console->out << entry.path << ": exported with ";
    if (summary.damaged_stretches > 0) {
      *console->out << Plural(summary.damaged_bytes, "damaged byte",
                              "damaged bytes")
                    << " in "
                    << Plural(summary.damaged_stretches, "stretch", "stretches")
                    << " marked" << (summary.cut_short ? " and " : "");
    }
    if (summary.cut_short) *console->out << "its cut-short last record marked";
    *console->out << '\n';
  }
  return Status::OK();
}

}  // namespace

int RunExport(FileSystem* fs, const ExportOptions& o, Console* console) {
  std::vector<AccountEntry> entries;
  Status s =
      ListAccount(fs, o.folder, o.has_contact ? &o.contact : nullptr, &entries);
  if (!s.ok()) {
    PrintError(console, "", s.ToString());
    return kExitFailed;
  }
  if (entries.empty()) {
    PrintError(console, o.folder,
               o.has_contact
                   ? "no history of contact " +
                         std::to_string(static_cast<uint32_t>(o.contact)) +
                         " there"
                   : std::string("no history file in the folder"));
    return kExitFailed;
  }
  std::vector<std::string> paths;
  int64_t total_bytes = 0;
  for (const AccountEntry& e : entries) {
    paths.push_back(e.native_path);
    total_bytes += e.size;
  }
  WalkOptions walk;
  walk.state = o.state;
  walk.codepage =
      ResolveCodePage(fs, o.codepage, paths, o.state, o.folder, console);

  // Before the first file of the export is made.
  KeepAsPrivateAs(paths);
  ExportTarget target;
  target.fs = fs;
  target.out = o.out;
  target.source = o.folder;
  target.tool_version = o.tool_version;
  target.page_messages = o.page_messages;
  std::unique_ptr<ExportSink> sink;
  s = OpenExportSink(o.format, target, &sink);
  if (!s.ok()) {
    PrintError(console, "", s.ToString());
    return kExitFailed;
  }
  walk.text = sink->TextForm();

  Totals totals;
  {
    AccountProgress progress(console, "exported", entries.size(), total_bytes);
    int64_t bytes_before = 0;
    for (size_t i = 0; i < entries.size() && s.ok(); ++i) {
      progress.Update(i, bytes_before);
      s = ExportOne(fs, entries[i], walk, sink.get(), &progress, i,
                    bytes_before, &totals, console);
      bytes_before += entries[i].size;
    }
    progress.Clear();
  }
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
  return totals.failed == 0 ? kExitOk : kExitFailed;
}

namespace {

struct ExportLine {
  ExportOptions options;
  std::string format = "sqlite";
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
  command
      ->add_option("--format", line->format,
                   "sqlite (default), html, json or csv")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"sqlite", "html", "json", "csv"}));
  AddContactOption(command, &o->has_contact, &o->contact);
  AddCodePageChoiceOption(command, &o->codepage);
  AddStateOption(command, &line->state, &line->state_given);
  command
      ->add_option(
          "--page-messages", o->page_messages,
          "html: at most this many messages on one page (default 5000)")
      ->type_name("N")
      ->check(CLI::Range(size_t{1}, size_t{1000000}));
  return RunWith(line, RunExportLine);
}

}  // namespace tovalmere
