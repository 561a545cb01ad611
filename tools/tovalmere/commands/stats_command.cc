// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere stats FOLDER`: per contact and per month, messages in and
// out, text bytes, first and last message; as a table, JSON or CSV, and
// with --svg as an activity chart.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "account/account_run.h"
#include "cli/account_options.h"
#include "cli/console.h"
#include "cli/options.h"
#include "commands/commands.h"
#include "export/html/activity_chart.h"
#include "export/output_folder.h"
#include "stats/stats_writer.h"
#include "util/work_ahead.h"

namespace tovalmere {

namespace {

struct StatsOptions {
  std::string folder;
  StatsFormat format = StatsFormat::kText;
  std::string svg;  // a file to draw the chart into, when given
  bool has_contact = false;
  int32_t contact = 0;
  AccountFilter filter;
};

// Keeps a contact's tally; stats reads no texts. Its console is the
// history's own (what it says is told in order once it is through), so that
// several histories may be counted at once.
class StatsVisitor final : public AccountVisitor {
 public:
  explicit StatsVisitor(Console* console) : console_(console) {}

  std::vector<ContactActivity> contacts;
  bool failed = false;

  WalkOptions::Text TextForm() const override {
    return WalkOptions::Text::kNone;
  }
  Status Unread(const AccountEntry& e, const Status& opened, HistoryKind,
                const std::string& why) override {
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
      PrintError(console_, e.path,
                 "reading failed part-way: " + read.ToString());
      failed = true;
    }
    ContactActivity c;
    c.file = e.name;
    c.contact = e.contact;
    c.name = e.contact_name;
    c.tally = tally;
    contacts.push_back(std::move(c));
    return Status::OK();
  }

 private:
  Console* console_;
};

// One history's count, made on any thread.
struct HistoryCount {
  std::ostringstream said;
  Console console{nullptr, &said, false};
  StatsVisitor visitor{&console};
};

// Counts every history of run, several at a time ahead of the caller where
// fs takes calls from several threads, and tells each in order: what it
// said onto console, its tally into contacts. False when one failed.
bool CountAll(FileSystem* fs, AccountRun* run, Console* console,
              std::vector<ContactActivity>* contacts) {
  const size_t n = run->entries().size();
  std::vector<std::unique_ptr<HistoryCount>> counts(n);
  for (auto& c : counts) c.reset(new HistoryCount);
  WorkAhead::Limits limits;
  if (fs->ThreadSafe()) {
    limits.threads = static_cast<size_t>(std::max(
        1, std::min(16, static_cast<int>(std::thread::hardware_concurrency()))));
    // What waits is a tally a contact, never texts: no bound.
    limits.max_items = n;
    limits.max_bytes = 1;
  }
  WorkAhead ahead(n, std::vector<char>(n, 0),
                  [&](size_t i, std::string*) {
                    run->WalkOne(i, &counts[i]->visitor, false);
                    return true;
                  },
                  limits);
  bool failed = false;
  for (size_t i = 0; i < n; ++i) {
    bool flag = false;
    std::string unused;
    WorkAhead::Taken taken;
    run->Tell(i, 0);
    while ((taken = ahead.TakeWithin(i, std::chrono::milliseconds(100),
                                     &flag, &unused)) ==
           WorkAhead::Taken::kNotYet) {
      run->Tell(i, 0);
    }
    if (taken == WorkAhead::Taken::kYours)
      run->WalkOne(i, &counts[i]->visitor, true);
    HistoryCount& c = *counts[i];
    if (!c.said.str().empty()) {
      run->progress()->Clear();
      *console->err << c.said.str();
    }
    failed = failed || c.visitor.failed;
    for (ContactActivity& a : c.visitor.contacts)
      contacts->push_back(std::move(a));
    counts[i].reset();
  }
  run->progress()->Clear();
  return !failed;
}

int RunStats(FileSystem* fs, const StatsOptions& o, Console* console) {
  AccountRequest request;
  request.folder = o.folder;
  request.has_contact = o.has_contact;
  request.contact = o.contact;
  request.texts = false;
  request.doing = "counted";
  if (!PrepareAccountFilter(fs, o.filter, console, &request.names))
    return kExitUsage;
  request.window = o.filter.window;
  AccountRun run;
  if (!run.Open(fs, request, console)) return kExitFailed;
  std::vector<ContactActivity> contacts;
  const bool counted = CountAll(fs, &run, console, &contacts);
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
  return counted ? kExitOk : kExitFailed;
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
  AddAccountFilterOptions(command, &o->filter);
  return RunWith(o, RunStats);
}

}  // namespace tovalmere
