// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "window_workloads.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "bench_util.h"
#include "commands/export_command.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "platform/file_system.h"

namespace tovalmere {
namespace bench {

namespace {

constexpr int kContacts = 60;
constexpr int kMessages = 10000;     // a contact's, over ten years
constexpr double kFirstDay = 40179;  // 2010-01-01
constexpr double kYears = 10;

// An account of ten years, 2010 to 2019: kContacts histories of kMessages
// messages of a few words each. Every fifth history is not in time order
// throughout: a stretch of its messages of one year comes again at its end,
// as a history merged in from another computer leaves it.
void MakeTenYearAccount(const std::string& folder) {
  const std::string stamp = folder + "/.made";
  if (Exists(stamp)) return;
  std::fprintf(stderr, "generating %d x %d messages of ten years into %s\n",
               kContacts, kMessages, folder.c_str());
  RemoveTree(folder);
  MakeFolders(folder);
  Rng rng(2010);
  std::vector<std::string> words;
  for (int w = 0; w < 2000; ++w) {
    std::string word;
    for (uint32_t n = 2 + rng.Below(7); n > 0; --n) {
      word +=
          static_cast<char>(w % 2 ? 0xE0 + rng.Below(32) : 'a' + rng.Below(26));
    }
    words.push_back(word);
  }
  const double step = kYears * 365.25 / kMessages;
  std::string buf, late;
  for (int c = 0; c < kContacts; ++c) {
    const int32_t contact = 2000 + c;
    buf.clear();
    late.clear();
    for (int i = 0; i < kMessages; ++i) {
      std::string text;
      for (uint32_t n = 1 + rng.Below(12); n > 0; --n) {
        text += (text.empty() ? "" : " ") +
                words[rng.Below(static_cast<uint32_t>(words.size()))];
      }
      const int32_t sender = rng.Below(2) ? contact : 555000222;
      const double time = kFirstDay + i * step + rng.Below(3600) / 86400.0;
      THistEvent e =
          NewEvent(1, sender, time, static_cast<int32_t>(text.size()));
      ScrambleText(&text[0], text.size(), sender);
      const bool moved = c % 5 == 0 && i >= kMessages / 2 &&
                         i < kMessages / 2 + kMessages / 10;
      std::string& into = moved ? late : buf;
      into.append(reinterpret_cast<const char*>(&e), kEventHeadSize);
      into += text;
    }
    WriteWholeFile(folder + "/" + std::to_string(contact), buf + late);
  }
  WriteWholeFile(stamp, "");
  SyncAll();
}

// Exports folder into db in the default format, within the window when
// since is given.
void Export(const std::string& folder, const std::string& db,
            const std::string& since, const std::string& until) {
  ExportOptions o;
  o.folder = folder;
  o.out = db;
  o.codepage.mode = CodePageChoice::Mode::kNamed;
  o.codepage.codepage = 1251;
  o.tool_version = "bench";
  if (!since.empty()) {
    o.window.has_since = ParseWindowBound(since, &o.window.since);
    o.window.has_until = ParseWindowBound(until, &o.window.until);
  }
  std::ostringstream out, err;
  Console console{&out, &err, false};
  if (RunExport(DefaultFileSystem(), o, &console) != 0)
    Fatal("export failed:\n" + err.str());
  // About a tenth of the messages are of the year asked for.
  const std::string said = out.str();
  const std::string want =
      since.empty() ? std::to_string(kContacts * kMessages) + " messages"
                    : std::to_string(kContacts) + " contacts exported (";
  if (said.find(want) == std::string::npos) Fatal("export said:\n" + said);
}

}  // namespace

void AddWindowWorkloads(const Layout& layout, Suite* suite) {
  const std::string account = layout.root + "/account-10y";
  const std::string work = layout.Work("window");
  auto fresh = [account, work] {
    MakeTenYearAccount(account);
    RemoveTree(work);
    MakeFolders(work);
    SyncAll();
  };
  Comparison c;
  c.id = "15";
  c.subject.title = "export --since 2014-01-01 --until 2015-01-01, " +
                    std::to_string(kContacts) + " contacts of ten years";
  c.subject.prepare = fresh;
  c.subject.run = [account, work] {
    Export(account, work + "/year.db", "2014-01-01", "2015-01-01");
  };
  c.reference.title = "export of the whole account, " +
                      std::to_string(kContacts * kMessages) + " messages";
  c.reference.prepare = fresh;
  c.reference.run = [account, work] {
    Export(account, work + "/all.db", "", "");
  };
  c.limit = 0.2;
  suite->comparisons.push_back(std::move(c));
}

}  // namespace bench
}  // namespace tovalmere
