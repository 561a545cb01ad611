// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "cli/usage_error.h"

#include <CLI/CLI.hpp>
#include <vector>

namespace tovalmere {

namespace {

// "the commands are merge, add, ... and sort" (the hidden ones, in no
// group, left out).
std::string CommandList(CLI::App* app) {
  const std::vector<CLI::App*> commands = app->get_subcommands(
      [](CLI::App* command) { return !command->get_group().empty(); });
  std::string list = "the commands are ";
  for (size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) list += i + 1 == commands.size() ? " and " : ", ";
    list += commands[i]->get_name();
  }
  return list;
}

CLI::App* ParsedCommand(CLI::App* app) {
  for (CLI::App* command : app->get_subcommands({})) {
    if (command->parsed()) return command;
  }
  return nullptr;
}

// "-x" and "--name" are options; "-5" is a number.
bool LooksLikeOption(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

}  // namespace

std::string UsageErrorText(CLI::App* app, const CLI::ParseError& error) {
  const bool extras = dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr;
  CLI::App* command = ParsedCommand(app);
  // What came before a command, or instead of one.
  const std::vector<std::string> before = app->remaining(false);
  if (command == nullptr || (extras && !before.empty())) {
    if (before.empty()) return "no command given; " + CommandList(app);
    const std::string& first = before.front();
    return first + ": no such " +
           (LooksLikeOption(first) ? "option" : "command") + "; " +
           CommandList(app);
  }
  if (!extras) return error.what();

  const std::vector<std::string> left = command->remaining(false);
  for (const std::string& arg : left) {
    if (LooksLikeOption(arg))
      return arg + ": no such option of " + command->get_name();
  }
  std::string args;
  for (const std::string& arg : left) args += (args.empty() ? "" : " ") + arg;
  return args + ": " + (left.size() == 1 ? "argument" : "arguments") +
         " not expected by " + command->get_name();
}

}  // namespace tovalmere
