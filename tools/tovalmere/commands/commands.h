// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The commands of `tovalmere`, one file each. Every one is a
// CommandRegistrar (command.h): it describes its subcommand, adds its
// options, and returns what runs it.

#ifndef TOVALMERE_TOOLS_TOVALMERE_COMMANDS_COMMANDS_H_
#define TOVALMERE_TOOLS_TOVALMERE_COMMANDS_COMMANDS_H_

#include "cli/command.h"

namespace tovalmere {

CommandRun AddMergeCommand(CLI::App* command);    // merge_command.cc
CommandRun AddAddCommand(CLI::App* command);      // add_command.cc
CommandRun AddRenumCommand(CLI::App* command);    // renum_command.cc
CommandRun AddJimmCommand(CLI::App* command);     // jimm_command.cc
CommandRun AddDumpCommand(CLI::App* command);     // dump_command.cc
CommandRun AddCheckCommand(CLI::App* command);    // check_command.cc
CommandRun AddSortCommand(CLI::App* command);     // sort_command.cc
CommandRun AddRestoreCommand(CLI::App* command);  // restore_command.cc
CommandRun AddExportCommand(CLI::App* command);   // export_command.cc
CommandRun AddSearchCommand(CLI::App* command);   // search_command.cc
CommandRun AddStatsCommand(CLI::App* command);    // stats_command.cc
CommandRun AddNamesCommand(CLI::App* command);    // names_command.cc

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_COMMANDS_COMMANDS_H_
