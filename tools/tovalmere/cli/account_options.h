// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The options of the commands that show what an account holds (dump,
// export, search, stats): --names FILE gives the contacts' numbers names,
// --since and --until keep a stretch of time. The bounds are checked while
// the line is parsed, the names file before any history is read; either
// wrong is bad usage (exit status 2).

#ifndef TOVALMERE_TOOLS_TOVALMERE_CLI_ACCOUNT_OPTIONS_H_
#define TOVALMERE_TOOLS_TOVALMERE_CLI_ACCOUNT_OPTIONS_H_

#include <memory>
#include <string>

#include "account/contact_names.h"
#include "account/time_window.h"
#include "cli/command.h"

namespace CLI {
class App;
}  // namespace CLI

namespace tovalmere {

struct AccountFilter {
  std::string names_file;  // empty: none
  TimeWindow window;
};

void AddAccountFilterOptions(CLI::App* command, AccountFilter* filter);

// The names of filter's file into *names (null when none is given).
// False, having said why, for a file that cannot be read or is not one of
// names, and for a window that holds no time.
bool PrepareAccountFilter(FileSystem* fs, const AccountFilter& filter,
                          Console* console,
                          std::shared_ptr<const ContactNames>* names);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_CLI_ACCOUNT_OPTIONS_H_
