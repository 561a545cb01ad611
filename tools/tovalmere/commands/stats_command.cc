// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere stats FOLDER`: per contact and per month, messages in and
// out, text bytes, first and last message; as a table, JSON or CSV, and
// with --svg as an activity chart.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "account/account_run.h"
#include "cli/console.h"
#include "cli/options.h"
#include "commands/commands.h"
#include "export/html/activity_chart.h"
#include "export/output_folder.h"
#include "text/ole_date.h"

namespace tovalmere {

namespace {

using Json = nlohmann::ordered_json;

enum class StatsFormat { kText, kJson, kCsv };

struct StatsOptions {
  std::string folder;
  StatsFormat format = StatsFormat::kText;
  std::string svg;  // a file to draw the chart into, when given
  bool has_contact = false;
  int32_t contact = 0;
};

struct ContactActivity {
  std::string file;
  int32_t contact = 0;
  ContactTally tally;
};

// The rows of a contact's months: each month in order, then the messages
// whose time is no date under "none".
template <typename Row>
void ForEachMonth(const ContactTally& t, const Row& row) {
  for (const auto& m : t.months) row(MonthText(m.first), m.second);
  if (t.undated.messages() > 0) row(std::string("none"), t.undated);
}

std::string TimeOrEmpty(const Tally& t, double time) {
  std::string text;
  if (!t.dated || !FormatOleDate(time, &text)) return std::string();
  return text;
}

void TextRow(std::ostream* out, const std::string& contact,
             const std::string& month, const Tally& t) {
  char line[160];
  std::snprintf(line, sizeof line, "%-12s %-7s %8lld %8lld %11lld  %-19s  %s\n",
                contact.c_str(), month.c_str(), static_cast<long long>(t.in),
                static_cast<long long>(t.out), static_cast<long long>(t.bytes),
                TimeOrEmpty(t, t.first).c_str(),
                TimeOrEmpty(t, t.last).c_str());
  *out << line;
}

void AddTally(const Tally& t, Json* j) {
  (*j)["in"] = t.in;
  (*j)["out"] = t.out;
  (*j)["bytes"] = t.bytes;
  const std::string first = TimeOrEmpty(t, t.first),
                    last = TimeOrEmpty(t, t.last);
  (*j)["first"] = first.empty() ? Json() : Json(first);
  (*j)["last"] = last.empty() ? Json() : Json(last);
}

void WriteStats(StatsFormat format,
                const std::vector<ContactActivity>& contacts, const Tally& all,
                std::ostream* out) {
  switch (format) {
    case StatsFormat::kText:
      *out << "contact      month         in      out       bytes  first       "
              "         last\n";
      for (const ContactActivity& c : contacts) {
        ForEachMonth(c.tally, [&](const std::string& month, const Tally& t) {
          TextRow(out, c.file, month, t);
        });
        TextRow(out, c.file, "all", c.tally.all);
      }
      TextRow(out, "all", "all", all);
      break;
    case StatsFormat::kCsv:
      *out << "contact,month,in,out,bytes,first,last\n";
      for (const ContactActivity& c : contacts) {
        ForEachMonth(c.tally, [&](const std::string& month, const Tally& t) {
          *out << c.file << ',' << month << ',' << t.in << ',' << t.out << ','
               << t.bytes << ',' << TimeOrEmpty(t, t.first) << ','
               << TimeOrEmpty(t, t.last) << '\n';
        });
      }
      break;
    case StatsFormat::kJson: {
      Json j;
      Json list = Json::array();
      for (const ContactActivity& c : contacts) {
        Json one;
        one["contact"] = c.contact;
        one["file"] = c.file;
        AddTally(c.tally.all, &one);
        Json months = Json::array();
        ForEachMonth(c.tally, [&](const std::string& key, const Tally& t) {
          Json month;
          month["month"] = key;
          AddTally(t, &month);
          months.push_back(month);
        });
        one["months"] = months;
        list.push_back(one);
      }
      j["contacts"] = list;
      Json total;
      AddTally(all, &total);
      j["total"] = total;
      *out << j.dump(2) << '\n';
      break;
    }
  }
}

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
                const std::string&) override {
    // No history, or a protected one: nothing to count.
    if (opened.ok()) return Status::OK();
    run_->progress()->Clear();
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
      PrintError(console_, e.path, "reading failed part-way: " + read.ToString());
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
