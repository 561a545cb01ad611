// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere search FOLDER QUERY` and `tovalmere search --db FILE QUERY`:
// the messages of an account that hold the query's words, a phrase, or a
// match of a regular expression, with the matches marked. RunSearch is
// open to the benchmarks too.

#ifndef TOVALMERE_TOOLS_TOVALMERE_COMMANDS_SEARCH_COMMAND_H_
#define TOVALMERE_TOOLS_TOVALMERE_COMMANDS_SEARCH_COMMAND_H_

#include <memory>
#include <string>

#include "account/contact_names.h"
#include "account/time_window.h"
#include "text/codepage_choice.h"
#include "cli/command.h"
#include "search/search_hit.h"

namespace tovalmere {

struct SearchOptions {
  std::string folder;  // empty with db
  std::string query;
  bool regex = false;
  std::string db;  // an exported database to search instead of the folder
  HitFormat format = HitFormat::kText;
  bool colour = false;  // standard output takes colours
  bool has_contact = false;
  int32_t contact = 0;
  CodePageChoice codepage;
  int threads = 0;
  std::shared_ptr<const ContactNames> names;  // --names; null: none
  TimeWindow window;                          // --since, --until
};

int RunSearch(FileSystem* fs, const SearchOptions& options, Console* console);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_COMMANDS_SEARCH_COMMAND_H_
