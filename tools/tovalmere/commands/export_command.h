// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere export FOLDER OUT`: every history of an account folder (or one
// contact's) into another form, through the sink of the format asked for
// (export_sink.h). Progress on a terminal, a line for each history with a
// problem, a summary at the end. RunExport is open to the benchmarks too.

#ifndef TOVALMERE_TOOLS_TOVALMERE_COMMANDS_EXPORT_COMMAND_H_
#define TOVALMERE_TOOLS_TOVALMERE_COMMANDS_EXPORT_COMMAND_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "account/contact_names.h"
#include "account/time_window.h"
#include "text/codepage_choice.h"
#include "cli/command.h"
#include "export/export_formats.h"
#include "history/scramble.h"

namespace tovalmere {

struct ExportOptions {
  std::string folder;  // UTF-8, as typed
  std::string out;
  ExportFormat format = ExportFormat::kSqlite;
  bool has_contact = false;
  int32_t contact = 0;
  CodePageChoice codepage;
  uint8_t state = kScrambleInitialState;  // the texts' initial scrambling state
  size_t page_messages = 0;  // html: pieces a page at most; 0 the default
  bool spreadsheet = false;  // csv: made for spreadsheets
  std::shared_ptr<const ContactNames> names;  // --names; null: none
  TimeWindow window;                          // --since, --until
  // Contacts an earlier export holds whose histories are gone: taken out
  // (true) or kept, named in the summary either way.
  bool prune = false;
  std::string tool_version;
};

int RunExport(FileSystem* fs, const ExportOptions& options, Console* console);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_COMMANDS_EXPORT_COMMAND_H_
