// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere stats FOLDER`: per contact and per month, messages in and
// out, text bytes, first and last message; as a table, JSON or CSV, and
// with --svg as an activity chart.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "account/account_run.h"
#include "cli/console.h"
#include "cli/options.h"
#include "commands/commands.h"
#include "export/html/activity_chart.h"
#include "export/output_folder.h"
#include "stats/stats_writer.h"

namespace tovalmere {

namespace {

struct StatsOptions {
  std::string folder;
  StatsFormat format = StatsFormat::kText;
  std::string svg;  // a file to draw the chart into, when given
  bool has_contact = false;
  int32_t contact = 0;
};

// Keeps each contact's tally; stats reads no texts.
class StatsVisitor final : public AccountVisitor {
 public:
  StatsVisitor(AccountRun* run, Console* console)
      : run_(run), console_(console) {}

  std::vector<ContactActivity> contacts;
  bool failed = false;

  WalkOptions::Text TextForm() const override {
    return WalkOptions::Text::kNone;
  }
  Status Unread(const AccountEntry& e, const Status& opened, HistoryKind,
                const std::string& why) override {
    run_->progress()->Clear();
    if (opened.ok()) {
      // No history, or a protected one: nothing to count, said on standard
      // error so that the table stays the counts alone.
      PrintError(console_, e.path, "skipped, " + why);
      return Status::OK();
    }
    PrintError(console_, e.path, "cannot be read: " + opened.ToString());
    failed = true;
    return Status::OK();
  }
  Status Begin(const AccountEntry&) override { return Status::OK(); }
  Status Piece(const WalkPiece&) override { return Status::OK(); }
  Status End(const AccountEntry& e, const Status& read,
             const ContactTally& tally) override {
    if (!read.ok()) {
      run_->progress()->Clear();
      PrintError(console_, e.path,
                 "reading failed part-way: " + read.ToString());
      failed = true;
    }
    ContactActivity c;
    c.file = e.name;
    c.contact = e.contact;
    c.tally = tally;
    contacts.push_back(std::move(c));
    return Status::OK();
  }

 private:
  AccountRun* run_;
  Console* console_;
};

int RunStats(FileSystem* fs, const StatsOptions& o, Console* console) {
  AccountRequest request;
  request.folder = o.folder;
  request.has_contact = o.has_contact;
  request.contact = o.contact;
  request.texts = false;
  request.doing = "counted";
  AccountRun run;
  if (!run.Open(fs, request, console)) return kExitFailed;
  StatsVisitor visitor(&run, console);
  run.Walk(&visitor);
  const std::vector<ContactActivity>& contacts = visitor.contacts;
  Tally all;
  MonthTallies all_months;
  for (const ContactActivity& c : contacts) {
    all.Merge(c.tally.all);
    for (const auto& m : c.tally.months) all_months[m.first].Merge(m.second);
  }
  WriteStats(o.format, contacts, all, console->out);
  console->out->flush();

  if (!o.svg.empty()) {
    const std::string title =
        "Messages a month: " +
        (o.has_contact
             ? "contact " + std::to_string(static_cast<uint32_t>(o.contact))
             : o.folder);
    OutputFile file(fs, NativePath(o.svg));
    Status s = file.Create();
    if (s.ok()) {
      *file.stream() << StandaloneActivitySvg(all_months, title);
      s = file.Commit();
    }
    if (!s.ok()) {
      PrintError(console, o.svg, "cannot be written: " + s.ToString());
      return kExitFailed;
    }
  }
  return visitor.failed ? kExitFailed : kExitOk;
}

}  // namespace

CommandRun AddStatsCommand(CLI::App* command) {
  DescribeCommand(
      command, "count an account's messages per contact and month",
      "Counts, for every history of FOLDER and every month, the messages in "
      "and "
      "out, their text bytes as stored, and the first and last message; an "
      "untimed message counts in the month of its fitted time. --svg draws the "
      "account's messages a month as a chart, a self-contained SVG file.");
  auto o = std::make_shared<StatsOptions>();
  command->add_option("FOLDER", o->folder, "the account's history folder")
      ->required();
  StatsFormat* format = &o->format;
  command
      ->add_option_function<std::string>(
          "--format",
          [format](const std::string& name) {
            *format = name == "json"  ? StatsFormat::kJson
                      : name == "csv" ? StatsFormat::kCsv
                                      : StatsFormat::kText;
          },
          "text (default), json or csv")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "json", "csv"}));
  command->add_option("--svg", o->svg, "also draw the activity chart into FILE")
      ->type_name("FILE");
  AddContactOption(command, &o->has_contact, &o->contact);
  return RunWith(o, RunStats);
}

}  // namespace tovalmere
