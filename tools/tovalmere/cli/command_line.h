// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A Windows command line as a Windows program reads it. Windows hands a
// program its command line as one string and leaves the wildcards in it to
// the program: the C runtime splits it into arguments and, where asked,
// replaces an unquoted argument with * or ? by the names of the files it
// matches. The tool reads the line itself (for UTF-16, see console.h), so
// it does both here. Nothing here touches the system: the matching of
// names is handed in.

#ifndef TOVALMERE_TOOLS_TOVALMERE_CLI_COMMAND_LINE_H_
#define TOVALMERE_TOOLS_TOVALMERE_CLI_COMMAND_LINE_H_

#include <functional>
#include <string>
#include <vector>

namespace tovalmere {

struct CommandLineArg {
  std::string text;     // UTF-8
  bool quoted = false;  // some of it stood in double quotes
};

// Splits line (UTF-8) as CommandLineToArgvW does: blanks separate
// arguments outside double quotes; 2n backslashes before a quote give n and
// the quote opens or closes a quoted stretch, 2n+1 give n and a literal
// quote; other backslashes are themselves; "" inside a quoted stretch is a
// literal quote that closes it. The first argument, the program, ends at
// the first blank or, quoted, at the next quote.
std::vector<CommandLineArg> SplitCommandLine(const std::string& line);

// The files a pattern matches, as paths with the pattern's folder part kept
// as typed; empty when none does.
using MatchFiles =
    std::function<std::vector<std::string>(const std::string& pattern)>;

// The arguments with each unquoted one that holds * or ? replaced by the
// files it matches (kept as it is when none does). The program's name, the
// options themselves ("-x", "--name=value") and the argument after a long
// option are never expanded: every long option of the tool but --help and
// --version takes that argument as its value, and a value such as a text
// is no file.
std::vector<std::string> ExpandWildcards(
    const std::vector<CommandLineArg>& args, const MatchFiles& match);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_CLI_COMMAND_LINE_H_
