// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "tool_workloads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <vector>

#include "bench_util.h"
#include "commands/export_command.h"
#include "commands/search_command.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "platform/file_system.h"

namespace tovalmere {
namespace bench {

// Runs the tool's commands inside the benchmark process, makes the large synthetic account, and
// registers the search of a folder without a database. Run gives a command a console backed by
// strings and turns failure into the end of the program; Search builds on it, and both also serve
// the SQLite workloads. MakeLargeAccount writes its account once and leaves a stamp that later
// calls look for. AddToolWorkloads only stores closures, but it needs the account on disk already,
// because the titles give its file count and size.
std::string Megabytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

namespace {

std::vector<std::string> PathsIn(const std::string& folder) {
  std::vector<std::string> paths;
  for (const std::string& name : FilesIn(folder))
    paths.push_back(folder + "/" + name);
  return paths;
}

int64_t BytesOf(const std::vector<std::string>& files) {
  int64_t sum = 0;
  for (const std::string& f : files) sum += FileSize(f);
  return sum;
}

}  // namespace

// Runs a command with its output kept (search) or dropped, failing the
// program when it fails.
std::string Run(const std::function<int(Console*)>& command,
                const std::string& what) {
  std::ostringstream out, err;
  Console console{&out, &err, false};
  // The command's error text is kept apart from its output, so the failure message can show it.
  if (command(&console) != 0) Fatal(what + " failed:\n" + err.str());
  return out.str();
}

// Callers pass either a folder to scan or a database to query and leave the other empty.
std::string Search(const std::string& folder, const std::string& db,
                   const std::string& query) {
  SearchOptions o;
  o.folder = folder;
  o.db = db;
  o.query = query;
  o.codepage.mode = CodePageChoice::Mode::kNamed;
  o.codepage.codepage = 1251;
  // Nothing found (1, as grep's) is no failure here: the callers check the
  // output.
  return Run(
      [&o](Console* c) {
        const int status = RunSearch(DefaultFileSystem(), o, c);
        // Only the not-found status is turned into success; other failures still reach Run and end
        // the program.
        return status == kExitNotFound ? kExitOk : status;
      },
      "search");
}

namespace {

// Reads every file in blocks of 1 MiB, as a copy would, writing nothing.
Task ReadOf(const std::vector<std::string>& paths) {
  Task t;
  t.title = "read of " + Megabytes(BytesOf(paths)) + " (" +
            std::to_string(paths.size()) + " files)";
  t.prepare = [] { SyncAll(); };
  // The paths are copied into the closure because the task outlives the caller's list.
  t.run = [paths] {
    for (const std::string& p : paths) ReadWholeFile(p);
  };
  return t;
}

// The bytes are in the codepage that Search and Export name; under another one the word would not
// be found.
constexpr char kRare[] =
    "\xF2\xEE\xE2\xE0\xEB\xEC\xE5\xF0\xE5";  // товалмере in 1251
}  // namespace

// The stamp does not record the arguments: a folder that has one is reused whatever contacts and
// events are asked for, so new sizes need a new folder or the old one removed.
void MakeLargeAccount(const std::string& folder, int contacts, int64_t events) {
  const std::string stamp = folder + "/.made";
  if (Exists(stamp)) return;
  std::fprintf(stderr, "generating %d x %lld messages into %s\n", contacts,
               static_cast<long long>(events), folder.c_str());
  RemoveTree(folder);
  MakeFolders(folder);
  // The fixed seed makes the same account each time. Adding or reordering calls to rng changes
  // everything generated after them.
  Rng rng(42);
  std::vector<std::string> words;
  for (int w = 0; w < 2000; ++w) {
    std::string word;
    for (uint32_t n = 2 + rng.Below(7); n > 0; --n) {
      // Words have 2 to 8 letters. Odd ones use 0xE0 to 0xFF, the lowercase Cyrillic letters of
      // 1251, and even ones use a to z.
      word +=
          static_cast<char>(w % 2 ? 0xE0 + rng.Below(32) : 'a' + rng.Below(26));
    }
    words.push_back(word);
  }
  std::string buf;
  for (int c = 0; c < contacts; ++c) {
    const int32_t contact = 1000 + c;
    buf.clear();
    double time = 38000;
    for (int64_t i = 0; i < events; ++i) {
      std::string text;
      for (uint32_t n = 1 + rng.Below(12); n > 0; --n) {
        text += (text.empty() ? "" : " ") +
                words[rng.Below(static_cast<uint32_t>(words.size()))];
      }
      // For 400 contacts this picks 0, 40, ... 360, ten in all, and with 25000 events the word
      // goes into event 12500 of each. The SQLite queries expect exactly these ten.
      if (c % 40 == 0 && i == events / 2) text += std::string(" ") + kRare;
      const int32_t sender = rng.Below(2) ? contact : 555000222;
      // Time is counted in days, so each step adds 10 to 3609 seconds and the events of a contact
      // are in rising order.
      time += (10 + rng.Below(3600)) / 86400.0;
      THistEvent e =
          NewEvent(1, sender, time, static_cast<int32_t>(text.size()));
      ScrambleText(&text[0], text.size(), sender);
      buf.append(reinterpret_cast<const char*>(&e), kEventHeadSize);
      buf += text;
    }
    WriteWholeFile(folder + "/" + std::to_string(contact), buf);
  }
  // Written after all histories, so an interrupted run leaves no stamp and the next call starts
  // over.
  WriteWholeFile(stamp, "");
  SyncAll();
}

void AddToolWorkloads(const Layout& layout, bool /*with_10m*/, Suite* suite) {
  const std::string account = layout.Accounts(true, false);
  const std::vector<std::string> inputs = PathsIn(account);
  {
    Comparison c;
    c.id = "8";
    c.subject.title = "search without a database, " +
                      std::to_string(inputs.size()) + " contacts, " +
                      Megabytes(BytesOf(inputs));
    c.subject.prepare = [] { SyncAll(); };
    c.subject.run = [account] {
      const std::string out = Search(account, "", "tovalmere");
      // The match has to be at the very start: "10 messages found" also contains the wanted text,
      // but at offset 1. Finding nothing is the expected result.
      if (out.find("0 messages found") != 0)
        Fatal("search found:\n" + out.substr(0, 500));
    };
    c.reference = ReadOf(inputs);
    // If reading the files takes 2 s, the search may take 3 s.
    c.limit = 1.5;
    suite->comparisons.push_back(std::move(c));
  }
}

}  // namespace bench
}  // namespace tovalmere
