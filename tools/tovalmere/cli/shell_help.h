// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Shell completions (bash, zsh, fish) and the manual page, written from the
// tool's own command line: every visible command, its options and their
// help, as the parse knows them. Commands in no group (the hidden ones)
// are left out. The build runs `tovalmere completions SHELL` and
// `tovalmere man` to make the installed files.

#ifndef TOVALMERE_TOOLS_TOVALMERE_CLI_SHELL_HELP_H_
#define TOVALMERE_TOOLS_TOVALMERE_CLI_SHELL_HELP_H_

#include <string>

#include "cli/command.h"

namespace CLI {
class App;
}  // namespace CLI

namespace tovalmere {

// The completion script of shell ("bash", "zsh" or "fish") for tool.
std::string CompletionScript(const CLI::App& tool, const std::string& shell);

// The manual page of tool, in roff (man(7)).
std::string ManualPage(const CLI::App& tool, const std::string& version);

// The hidden commands `completions SHELL` and `man`, which print them for
// tool, the app they are added to.
CommandRun AddCompletionsCommand(CLI::App* command, const CLI::App* tool);
CommandRun AddManCommand(CLI::App* command, const CLI::App* tool);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_CLI_SHELL_HELP_H_
