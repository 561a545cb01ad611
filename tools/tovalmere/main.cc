// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// tovalmere: the command line. This file holds the list of commands; each
// one adds its own options (commands/) and runs itself once the line is
// parsed. Exit statuses are 0 for success, 1 when the operation failed, 2
// for bad usage.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "cli/shell_help.h"
#include "cli/usage_error.h"

namespace tovalmere {
namespace {

struct CommandEntry {
  const char* name;
  CommandRegistrar add;
};

// The commands, in the order the tool's help lists them.
constexpr CommandEntry kCommands[] = {
    {"merge", AddMergeCommand},   {"add", AddAddCommand},
    {"renum", AddRenumCommand},   {"jimm", AddJimmCommand},
    {"dump", AddDumpCommand},     {"check", AddCheckCommand},
    {"sort", AddSortCommand},     {"restore", AddRestoreCommand},
    {"export", AddExportCommand}, {"search", AddSearchCommand},
    {"stats", AddStatsCommand},   {"names", AddNamesCommand},
};

int Main(const std::vector<std::string>& args) {
  std::ios::sync_with_stdio(false);
  Console console{&std::cout, &std::cerr, StderrIsTerminal()};

  CLI::App app("Reads, checks, merges and converts message-history files.",
               "tovalmere");
  app.set_version_flag("--version", "tovalmere " TOVALMERE_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);
  app.footer(std::string(kExitStatusHelp) +
             "\nRun 'tovalmere COMMAND --help' for a command's options.");
  std::vector<std::pair<CLI::App*, CommandRun>> commands;
  for (const CommandEntry& c : kCommands) {
    CLI::App* command = app.add_subcommand(c.name);
    commands.emplace_back(command, c.add(command));
  }
  // Hidden (no group): what the build installs beside the tool.
  CLI::App* completions = app.add_subcommand("completions")->group("");
  commands.emplace_back(completions, AddCompletionsCommand(completions, &app));
  CLI::App* man = app.add_subcommand("man")->group("");
  commands.emplace_back(man, AddManCommand(man, &app));

  std::vector<std::string> rest(args.rbegin(), args.rend());
  if (!rest.empty()) rest.pop_back();  // the program's own name
  try {
    app.parse(rest);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {  // --help, --version
      app.exit(e, std::cout, std::cerr);
      return kExitOk;
    }
    std::cerr << "tovalmere: " << UsageErrorText(&app, e)
              << "\nRun 'tovalmere --help' for usage.\n";
    return kExitUsage;
  }
  for (const auto& [command, run] : commands) {
    if (!command->parsed()) continue;
    const int status = run(DefaultFileSystem(), &console);
    // Results that did not reach their reader (a full disk) are a failure
    // however the command went.
    std::cout.flush();
    // A reader that stopped reading (`| head -1`) had what it wanted.
    if (!std::cout && StdoutReaderGone()) return status;
    if (!std::cout) {
      std::cerr << "tovalmere: the output could not be written (a full "
                   "disk?); it is incomplete\n";
      return kExitFailed;
    }
    return status;
  }
  return kExitUsage;
}

}  // namespace
}  // namespace tovalmere

int main(int argc, char** argv) {
  // Nothing may end the tool with a stack trace or an abort: a failure of
  // memory is one more failed operation.
  try {
    tovalmere::SetUpStandardStreams();
    return tovalmere::Main(tovalmere::Utf8Arguments(argc, argv));
  } catch (const std::bad_alloc&) {
    std::fputs("tovalmere: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tovalmere: %s\n", e.what());
  } catch (...) {
    std::fputs("tovalmere: unexpected failure\n", stderr);
  }
  return tovalmere::kExitFailed;
}
