// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "stats_workloads.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "cli/command.h"
#include "commands/commands.h"
#include "platform/file_system.h"

namespace tovalmere {
namespace bench {

namespace {

// `tovalmere stats ARGS...` as the command line runs it; its output.
std::string Stats(const std::vector<std::string>& args) {
  CLI::App app;
  CLI::App* command = app.add_subcommand("stats");
  const CommandRun run = AddStatsCommand(command);
  std::vector<std::string> line(args.rbegin(), args.rend());
  line.push_back("stats");
  app.parse(line);
  std::ostringstream out, err;
  Console console{&out, &err, false};
  if (run(DefaultFileSystem(), &console) != kExitOk)
    Fatal("stats failed:\n" + err.str());
  return out.str();
}

}  // namespace

void AddStatsWorkloads(const Layout& layout, Suite* suite) {
  const std::string account = layout.Accounts(true, false);
  std::vector<std::string> paths;
  int64_t bytes = 0;
  for (const std::string& name : FilesIn(account)) {
    paths.push_back(account + "/" + name);
    bytes += FileSize(paths.back());
  }
  char megabytes[32];
  std::snprintf(megabytes, sizeof megabytes, "%.0f MB",
                static_cast<double>(bytes) / 1e6);
  const size_t contacts = paths.size();
  Comparison c;
  c.id = "14";
  c.subject.title = "stats of " + std::to_string(contacts) + " contacts, " +
                    megabytes;
  c.subject.prepare = [] { SyncAll(); };
  c.subject.run = [account, contacts] {
    const std::string out = Stats({account});
    // A total row for every contact and the account.
    size_t totals = 0;
    for (size_t at = out.find(" all "); at != std::string::npos;
         at = out.find(" all ", at + 1)) {
      ++totals;
    }
    if (totals != contacts + 1 || out.rfind("\nall ") == std::string::npos)
      Fatal("stats gave:\n" + out.substr(0, 500));
  };
  // Reading every history in blocks of 1 MiB, as a copy would.
  c.reference.title = "read of " + std::string(megabytes) + " (" +
                      std::to_string(contacts) + " files)";
  c.reference.prepare = [] { SyncAll(); };
  c.reference.run = [paths] {
    for (const std::string& p : paths) ReadWholeFile(p);
  };
  c.limit = 1.5;
  suite->comparisons.push_back(std::move(c));
}

}  // namespace bench
}  // namespace tovalmere
