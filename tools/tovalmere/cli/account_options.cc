// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "cli/account_options.h"

#include <CLI/CLI.hpp>

#include "cli/options.h"

namespace tovalmere {

namespace {

CLI::Option* AddBound(CLI::App* command, const char* name, const char* help,
                      bool* has, double* time) {
  return AddCheckedOption(
      command, name, "TIME", help,
      [](const std::string& value) -> std::string {
        double t;
        return ParseWindowBound(value, &t)
                   ? std::string()
                   : "bad time \"" + value +
                         "\": use \"YYYY-MM-DD\" or \"YYYY-MM-DD HH:MM[:SS]\"";
      },
      [has, time](const std::string& value) {
        *has = ParseWindowBound(value, time);
      });
}

}  // namespace

void AddAccountFilterOptions(CLI::App* command, AccountFilter* filter) {
  command
      ->add_option("--names", filter->names_file,
                   "names for the contacts' numbers: a UTF-8 CSV file of "
                   "number,name rows, or JSON {\"number\": \"name\"}; "
                   "'tovalmere names FOLDER' writes one to fill in")
      ->type_name("FILE");
  TimeWindow* w = &filter->window;
  AddBound(command, "--since",
           "only messages at or after this local time, as the histories "
           "keep it: \"YYYY-MM-DD\" (midnight) or \"YYYY-MM-DD HH:MM[:SS]\"; "
           "an untimed message counts by its fitted time, one whose time is "
           "no date is left out, a damaged stretch goes with the message "
           "before it",
           &w->has_since, &w->since);
  AddBound(command, "--until",
           "only messages before this local time (the same forms and rules)",
           &w->has_until, &w->until);
}

bool PrepareAccountFilter(FileSystem* fs, const AccountFilter& filter,
                          Console* console,
                          std::shared_ptr<const ContactNames>* names) {
  names->reset();
  const TimeWindow& w = filter.window;
  if (w.has_since && w.has_until && !(w.since < w.until)) {
    PrintError(console, "--until", "comes no later than --since");
    return false;
  }
  if (filter.names_file.empty()) return true;
  auto loaded = std::make_shared<ContactNames>();
  const Status s = loaded->Load(fs, filter.names_file);
  if (!s.ok()) {
    PrintError(console, "--names", s.ToString());
    return false;
  }
  *names = loaded;
  return true;
}

}  // namespace tovalmere
