// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "cli/command_line.h"

namespace tovalmere {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An option that takes the next argument as its value.
bool TakesValue(const std::string& arg) {
  return arg.size() > 2 && arg.compare(0, 2, "--") == 0 &&
         arg.find('=') == std::string::npos && arg != "--help" &&
         arg != "--version";
}

}  // namespace

std::vector<CommandLineArg> SplitCommandLine(const std::string& line) {
  std::vector<CommandLineArg> args;
  size_t at = 0;

  CommandLineArg program;
  if (at < line.size() && line[at] == '"') {
    const size_t end = line.find('"', at + 1);
    program.quoted = true;
    program.text =
        line.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    at = end == std::string::npos ? line.size() : end + 1;
  } else {
    while (at < line.size() && !IsBlank(line[at])) program.text += line[at++];
  }
  args.push_back(program);

  while (true) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) break;
    CommandLineArg arg;
    int quotes = 0;  // 1 inside a quoted stretch, else 0
    while (at < line.size() && (quotes == 1 || !IsBlank(line[at]))) {
      if (line[at] == '\\') {
        size_t n = 0;
        while (at < line.size() && line[at] == '\\') ++n, ++at;
        const bool before_quote = at < line.size() && line[at] == '"';
        arg.text.append(before_quote ? n / 2 : n, '\\');
        if (before_quote && n % 2 == 1) {
          arg.text += '"';
          ++at;
        }
      } else if (line[at] == '"') {
        // A run of quotes: each one opens or closes, and every third of
        // the run counted from the opening one is a literal quote.
        arg.quoted = true;
        ++quotes;
        for (++at; at < line.size() && line[at] == '"'; ++at) {
          if (++quotes == 3) {
            arg.text += '"';
            quotes = 0;
          }
        }
        if (quotes == 2) quotes = 0;
      } else {
        arg.text += line[at++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::vector<std::string> ExpandWildcards(
    const std::vector<CommandLineArg>& args, const MatchFiles& match) {
  std::vector<std::string> out;
  for (size_t i = 0; i < args.size(); ++i) {
    const CommandLineArg& arg = args[i];
    const bool pattern = i > 0 && !arg.quoted &&
                         arg.text.find_first_of("*?") != std::string::npos &&
                         arg.text[0] != '-' && !TakesValue(args[i - 1].text);
    std::vector<std::string> names;
    if (pattern) names = match(arg.text);
    if (names.empty()) {
      out.push_back(arg.text);
    } else {
      out.insert(out.end(), names.begin(), names.end());
    }
  }
  return out;
}

}  // namespace tovalmere
