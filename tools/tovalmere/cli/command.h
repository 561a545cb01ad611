// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What every command of `tovalmere` is given and gives back: the streams it
// writes to, its exit status, and the way it joins the command line. Each
// command adds its own options to its CLI11 subcommand and returns the
// function that runs it once the line is parsed; main.cc holds the list.

#ifndef TOVALMERE_TOOLS_TOVALMERE_CLI_COMMAND_H_
#define TOVALMERE_TOOLS_TOVALMERE_CLI_COMMAND_H_

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/file_system.h"

namespace CLI {
class App;
}  // namespace CLI

namespace tovalmere {

// Exit statuses.
constexpr int kExitOk = 0;      // success
constexpr int kExitFailed = 1;  // the operation failed, or a file has a problem
constexpr int kExitUsage = 2;   // bad usage
// search follows grep: 0 something found, 1 nothing found, 2 an error.
constexpr int kExitNotFound = 1;
constexpr int kExitSearchFailed = 2;

// Results go to out, messages to err.
struct Console {
  std::ostream* out;
  std::ostream* err;
  bool progress = false;  // a person watches standard error
};

// Writes "tovalmere: what: why" (or "tovalmere: why") to console->err.
void PrintError(Console* console, const std::string& what,
                const std::string& why);

// Writes "tovalmere: warning: what" to console->err.
void PrintWarning(Console* console, const std::string& what);

// Runs a parsed command and gives its exit status.
using CommandRun = std::function<int(FileSystem* fs, Console* console)>;

// Gives the subcommand its description and options, and returns what runs
// it. The parsed values live in the returned function.
using CommandRegistrar = CommandRun (*)(CLI::App* command);

// The CommandRun of run on the options the parse fills in.
template <typename Options>
CommandRun RunWith(std::shared_ptr<Options> options,
                   int (*run)(FileSystem*, const Options&, Console*)) {
  return [options, run](FileSystem* fs, Console* console) {
    return run(fs, *options, console);
  };
}

// The tool's note on exit statuses, at the end of every help; search's own.
extern const char* const kExitStatusHelp;
extern const char* const kSearchExitStatusHelp;

// Sets a command's one-line brief (for the tool's overview) and the whole
// story at the end of its own help, closed by its exit statuses.
void DescribeCommand(CLI::App* command, const char* brief, const char* details,
                     const char* exit_status = kExitStatusHelp);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_CLI_COMMAND_H_
