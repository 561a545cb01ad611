// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "cli/command.h"

#include <CLI/CLI.hpp>

namespace tovalmere {

namespace {

// Breaks text into lines of at most 79 columns at spaces.
std::string Wrap(const std::string& text) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > 79) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return out + line;
}

}  // namespace

const char* const kExitStatusHelp =
    "Exit status: 0 success, 1 the operation failed or a file has a problem, 2 "
    "bad usage.";

const char* const kSearchExitStatusHelp =
    "Exit status (as grep's): 0 something was found, 1 nothing was found, 2 "
    "an error (bad usage, a file that cannot be read).";

void PrintError(Console* console, const std::string& what,
                const std::string& why) {
  *console->err << "tovalmere: " << (what.empty() ? "" : what + ": ") << why
                << '\n';
}

void PrintWarning(Console* console, const std::string& what) {
  *console->err << "tovalmere: warning: " << what << '\n';
}

void DescribeCommand(CLI::App* command, const char* brief, const char* details,
                     const char* exit_status) {
  command->description(brief);
  command->footer(Wrap(details) + "\n\n" + Wrap(exit_status));
}

}  // namespace tovalmere
