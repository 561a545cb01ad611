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

#include "account/account_folder.h"
#include "account/account_progress.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "export/output_folder.h"
#include "account/history_walk.h"
#include "text/ole_date.h"
#include "cli/options.h"
#include "stats/activity.h"
#include "stats/activity_svg.h"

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
        for (const auto& m : c.months) TextRow(out, c.file, m.first, m.second);
        TextRow(out, c.file, "all", c.total);
      }
      TextRow(out, "all", "all", all);
      break;
    case StatsFormat::kCsv:
      *out << "contact,month,in,out,bytes,first,last\n";
      for (const ContactActivity& c : contacts) {
        for (const auto& m : c.months) {
          const Tally& t = m.second;
          *out << c.file << ',' << m.first << ',' << t.in << ',' << t.out << ','
               << t.bytes << ',' << TimeOrEmpty(t, t.first) << ','
               << TimeOrEmpty(t, t.last) << '\n';
        }
      }
      break;
    case StatsFormat::kJson: {
      Json j;
      Json list = Json::array();
      for (const ContactActivity& c : contacts) {
        Json one;
        one["contact"] = c.contact;
        one["file"] = c.file;
        AddTally(c.total, &one);
        Json months = Json::array();
        for (const auto& m : c.months) {
          Json month;
          month["month"] = m.first;
          AddTally(m.second, &month);
          months.push_back(month);
        }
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

int RunStats(FileSystem* fs, const StatsOptions& o, Console* console) {
  std::vector<AccountEntry> entries;
  Status s =
      ListAccount(fs, o.folder, o.has_contact ? &o.contact : nullptr, &entries);
  if (!s.ok()) {
    PrintError(console, "", s.ToString());
    return kExitFailed;
  }
  int64_t total_bytes = 0;
  for (const AccountEntry& e : entries) total_bytes += e.size;

  std::vector<ContactActivity> contacts;
  Tally all;
  std::map<std::string, Tally> all_months;
  bool failed = false;
  {
    AccountProgress progress(console, "counted", entries.size(), total_bytes);
    int64_t before = 0;
    WalkOptions options;
    options.text = WalkOptions::Text::kNone;
    for (size_t i = 0; i < entries.size(); ++i) {
      const AccountEntry& e = entries[i];
      progress.Update(i, before);
      before += e.size;
      HistoryKind kind;
      std::string why;
      std::unique_ptr<HistoryWalk> walk;
      s = HistoryWalk::Open(fs, e.native_path, true, e.contact, options, &kind,
                            &why, &walk);
      if (!s.ok()) {
        progress.Clear();
        PrintError(console, e.path, "cannot be read: " + s.ToString());
        failed = true;
        continue;
      }
      if (!walk) continue;  // no history, or a protected one: nothing to count
      ContactActivity c;
      c.file = e.name;
      c.contact = e.contact;
      WalkPiece piece;
      while (walk->Next(&piece)) {
        if (piece.kind != WalkPiece::Kind::kEvent) continue;
        const std::string month = MonthOf(piece.order_time);
        c.months[month].Add(piece.incoming, piece.stored_bytes,
                            piece.order_time);
      }
      if (!walk->status().ok()) {
        progress.Clear();
        PrintError(console, e.path,
                   "reading failed part-way: " + walk->status().ToString());
        failed = true;
      }
      for (const auto& m : c.months) {
        c.total.Merge(m.second);
        all_months[m.first].Merge(m.second);
      }
      all.Merge(c.total);
      contacts.push_back(std::move(c));
    }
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
    s = file.Create();
    if (s.ok()) {
      *file.stream() << ActivitySvg(all_months, title);
      s = file.Commit();
    }
    if (!s.ok()) {
      PrintError(console, o.svg, "cannot be written: " + s.ToString());
      return kExitFailed;
    }
  }
  return failed ? kExitFailed : kExitOk;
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
