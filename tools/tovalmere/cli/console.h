// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What the tool needs from the system around it: its arguments as UTF-8,
// standard streams that pass bytes through, whether a person watches, and
// paths in the form the file layer takes.

#ifndef TOVALMERE_TOOLS_TOVALMERE_CLI_CONSOLE_H_
#define TOVALMERE_TOOLS_TOVALMERE_CLI_CONSOLE_H_

#include <string>
#include <vector>

namespace tovalmere {

// The arguments as UTF-8. On Windows they come from the wide command line,
// since argv holds them in the ANSI code page, which cannot carry every text;
// and, as Windows programs do, an unquoted file argument with * or ? is
// replaced by the names it matches (command_line.h). On POSIX the shell has
// done that already.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard output writes bytes as they are (no "\r\n" for "\n" on Windows),
// and a Windows console shows UTF-8.
void SetUpStandardStreams();

// True when standard error is a terminal: progress is shown then.
bool StderrIsTerminal();

// True when standard output is a terminal that shows colours (ANSI escape
// sequences) and NO_COLOR is not set: matches are shown in colour then.
bool StdoutTakesColour();

// True when standard output is a pipe whose reader has gone (`| head -1`):
// output it refused is then no failure worth a word.
bool StdoutReaderGone();

// A path as typed in the form the file layer takes: UTF-8 with backslashes
// only on Windows, the bytes themselves on POSIX. The library's paths, and
// so the file names in its report lines, are UTF-8 as the tool's are.
std::string NativePath(const std::string& utf8);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_CLI_CONSOLE_H_
