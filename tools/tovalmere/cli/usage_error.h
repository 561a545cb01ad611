// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What the tool says when it cannot make sense of its command line.

#ifndef TOVALMERE_TOOLS_TOVALMERE_CLI_USAGE_ERROR_H_
#define TOVALMERE_TOOLS_TOVALMERE_CLI_USAGE_ERROR_H_

#include <string>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace tovalmere {

// The message (without "tovalmere: ") for a line app refused with error.
// A missing or unknown command gets the list of commands, an option or
// argument a command does not take is named with that command; any other
// error keeps CLI11's words, which name the option and what it lacks.
std::string UsageErrorText(CLI::App* app, const CLI::ParseError& error);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_CLI_USAGE_ERROR_H_
