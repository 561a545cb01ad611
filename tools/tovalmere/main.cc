// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// tovalmere: the command line. This file only parses arguments (CLI11) and
// hands them to the subcommands in commands.h; exit statuses are 0 for
// success, 1 when the operation failed, 2 for bad usage.

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "console.h"
#include "export/export_html_command.h"
#include "ole_date.h"
#include "codepage/codepage.h"

namespace tovalmere {
namespace {

std::string CodePageHelp() {
  return "code page of the stored texts: 874 or 1250 to 1258 (default: the system's "
         "ANSI code page, here " +
         std::to_string(SystemAnsiCodePage()) + ")";
}

CLI::Option* AddCodePage(CLI::App* app, int* codepage) {
  return app
      ->add_option_function<int>(
          "--codepage",
          [codepage](const int& value) { *codepage = value; }, CodePageHelp())
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            const int cp = std::atoi(value.c_str());
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
                cp == kAnsiCodePage || !IsSupportedCodePage(cp)) {
              return "code page " + value + " is not supported (874, 1250 to 1258)";
            }
            return std::string();
          },
          ""));
}

CLI::Option* AddState(CLI::App* app, StateChoice* state, bool* given) {
  return app
      ->add_option_function<std::string>(
          "--state",
          [state, given](const std::string& value) {
            ParseStateChoice(value, state);
            *given = true;
          },
          "initial scrambling state to read texts with: 0 to 255 (0x5A is this "
          "library's), or auto to find the one under which the texts read best")
      ->type_name("N|auto")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            StateChoice probe;
            return ParseStateChoice(value, &probe)
                       ? std::string()
                       : "a number from 0 to 255 or auto, not " + value;
          },
          ""));
}

CLI::Validator UinCheck() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        int32_t uin;
        return ParseUin(value, &uin) ? std::string()
                                     : "a number from 0 to 4294967295, not " + value;
      },
      "");
}

constexpr const char* kExitStatusHelp =
    "Exit status: 0 success, 1 the operation failed or a file has a problem, 2 bad usage.";

// Breaks text into lines of at most 79 columns at spaces.
std::string Wrap(const std::string& text) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > 79) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return out + line;
}

// A subcommand: a short line for the tool's overview, the whole story in its
// own help.
CLI::App* Subcommand(CLI::App* app, const char* name, const char* brief, const char* details) {
  CLI::App* sub = app->add_subcommand(name, brief);
  sub->footer(Wrap(details) + "\n\n" + Wrap(kExitStatusHelp));
  return sub;
}

int Main(const std::vector<std::string>& args) {
  std::ios::sync_with_stdio(false);
  Console console{&std::cout, &std::cerr, StderrIsTerminal()};
  FileSystem* fs = DefaultFileSystem();

  CLI::App app("Reads, checks, merges and converts message-history files.", "tovalmere");
  app.set_version_flag("--version", "tovalmere " TOVALMERE_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);
  app.footer(std::string(kExitStatusHelp) +
             "\nRun 'tovalmere COMMAND --help' for a command's options.");

  std::string merge_source, merge_target;
  CLI::App* merge_cmd = Subcommand(&app, "merge", "merge one account's history folder into another's",
                 "Merges the history folder SOURCE into TARGET, contact by contact: copies the contacts TARGET lacks and merges the others, leaving out messages it already has. Prints a line per contact as it goes, then a summary. SOURCE is not changed, except that a history found out of time order is put in order.");
  merge_cmd->add_option("SOURCE", merge_source, "the folder merged from")->required();
  merge_cmd->add_option("TARGET", merge_target, "the folder merged into")->required();

  AddOptions add;
  std::string add_from, add_time;
  int add_class = 1;
  CLI::App* add_cmd = Subcommand(&app, "add", "add one message to a history",
                 "Adds one message to a history at its place in time order; a missing history is begun with it.");
  add_cmd->add_option("HISTORY", add.path, "the history file (named by the contact's number)")
      ->required();
  add_cmd->add_option("--from", add_from,
                      "the sender's number: the contact's for an incoming message, the "
                      "owner's for an outgoing one")
      ->type_name("UIN")
      ->required()
      ->check(UinCheck());
  add_cmd->add_option("--time", add_time,
                      "local time as \"YYYY-MM-DD HH:MM[:SS]\" (kept as it is, no time "
                      "zone), or a day number (days since 1899-12-30)")
      ->type_name("TIME")
      ->required()
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            double t;
            return ParseOleDate(value, &t)
                       ? std::string()
                       : "bad time \"" + value +
                             "\": use \"YYYY-MM-DD HH:MM[:SS]\" or a day number";
          },
          ""));
  add_cmd->add_option("--text", add.text, "the message, in UTF-8; stored in the code page")
      ->type_name("TEXT")
      ->required();
  add_cmd->add_option("--class", add_class, "the event class, 0 to 255 (default 1)")
      ->type_name("N")
      ->check(CLI::Range(0, 255));
  AddCodePage(add_cmd, &add.codepage);

  std::string renum_a, renum_b;
  CLI::App* renum_cmd = Subcommand(&app, "renum", "fold one contact's history into another's",
                 "Merges the history FILE_A into FILE_B, giving FILE_A's contact's messages the number of FILE_B's name. FILE_A is not changed, except that it is put in order if it is out of time order.");
  renum_cmd->add_option("FILE_A", renum_a, "the history merged from")->required();
  renum_cmd->add_option("FILE_B", renum_b, "the history merged into")->required();

  JimmOptions jimm;
  std::string jimm_owner;
  CLI::App* jimm_cmd = Subcommand(&app, "jimm", "convert a folder of Jimm histories",
                 "Converts the Jimm history files of FOLDER into history files in the same folder, with a report line per file.");
  jimm_cmd->add_option("FOLDER", jimm.folder, "the folder of Jimm files")->required();
  jimm_cmd->add_option("--owner", jimm_owner, "the owner's number, the sender of outgoing messages")
      ->type_name("UIN")
      ->required()
      ->check(UinCheck());
  AddCodePage(jimm_cmd, &jimm.codepage);

  DumpOptions dump;
  std::string dump_format = "text";
  bool dump_state_given = false;
  CLI::App* dump_cmd = Subcommand(&app, "dump", "show every event of a history",
                 "Shows every event of a history: time, direction, sender, class, message type and text. Damaged stretches and a cut-short tail are shown too. JSON and CSV give one record per piece of the file with the same fields for every record.");
  dump_cmd->add_option("HISTORY", dump.path, "the history file")->required();
  dump_cmd->add_option("--format", dump_format, "text (default), json or csv")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "json", "csv"}));
  AddCodePage(dump_cmd, &dump.codepage);
  AddState(dump_cmd, &dump.state, &dump_state_given);

  CheckOptions check;
  CLI::App* check_cmd = Subcommand(&app, "check", "report on histories and their problems",
                 "Reports each history's kind, events, owner number, first and last time, order breaks, damaged bytes and a cut-short tail. The exit status is 1 when any file has a problem.");
  check_cmd->add_option("HISTORY", check.paths, "history files")->required();
  AddCodePage(check_cmd, &check.codepage);
  AddState(check_cmd, &check.state, &check.state_given);

  std::string sort_path;
  CLI::App* sort_cmd = Subcommand(&app, "sort", "rewrite a history in time order",
                 "Rewrites a history in time order. An event alone out of place is given a time between its neighbours; damaged bytes and a cut-short tail are left out. A history already in order is left as it is.");
  sort_cmd->add_option("HISTORY", sort_path, "the history file")->required();

  ExportHtmlOptions export_html;
  std::string export_contact;
  size_t export_page = 0;
  CLI::App* export_html_cmd = Subcommand(&app, "export-html", "write a folder of histories as a web page",
                 "Writes the histories of FOLDER as a static web site into the folder OUT: an index of the contacts with their counts and activity, pages per contact grouped by day (long histories by year or month), and a search box on every page. It opens from the disk in any browser, without a server or network. OUT appears only once complete; an earlier export there is replaced, anything else is left alone.");
  export_html_cmd->add_option("FOLDER", export_html.folder, "the history folder")->required();
  export_html_cmd->add_option("OUT", export_html.out, "the folder to write")->required();
  export_html_cmd->add_option("--contact", export_contact, "only this contact's history")
      ->type_name("UIN")
      ->check(UinCheck());
  export_html_cmd->add_option("--page-messages", export_page,
                              "at most this many messages on one page (default 5000)")
      ->type_name("N")
      ->check(CLI::Range(size_t{1}, size_t{1000000}));
  AddCodePage(export_html_cmd, &export_html.codepage);
  StateChoice export_state;
  bool export_state_given = false;
  AddState(export_html_cmd, &export_state, &export_state_given);

  std::vector<std::string> rest(args.rbegin(), args.rend());
  if (!rest.empty()) rest.pop_back();  // the program's own name
  try {
    app.parse(rest);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {  // --help, --version
      app.exit(e, std::cout, std::cerr);
      return kExitOk;
    }
    std::cerr << "tovalmere: " << e.what() << "\nRun 'tovalmere --help' for usage.\n";
    return kExitUsage;
  }

  if (merge_cmd->parsed()) return RunMerge(fs, merge_source, merge_target, &console);
  if (export_html_cmd->parsed()) {
    export_html.one_contact = ParseUin(export_contact, &export_html.contact);
    export_html.page_messages = export_page;
    if (export_state.automatic) {
      std::cerr << "tovalmere: export-html: --state takes a number here, not auto\n";
      return kExitUsage;
    }
    export_html.state = export_state.value;
    return RunExportHtml(fs, export_html, &console);
  }
  if (dump_cmd->parsed()) {
    dump.format = dump_format == "json"  ? DumpFormat::kJson
                  : dump_format == "csv" ? DumpFormat::kCsv
                                         : DumpFormat::kText;
    return RunDump(fs, dump, &console);
  }
  if (check_cmd->parsed()) return RunCheck(fs, check, &console);
  if (add_cmd->parsed()) {
    ParseUin(add_from, &add.sender);
    ParseOleDate(add_time, &add.time);
    add.event_class = static_cast<uint8_t>(add_class);
    return RunAdd(fs, add, &console);
  }
  if (sort_cmd->parsed()) return RunSort(fs, sort_path, &console);
  if (renum_cmd->parsed()) return RunRenum(fs, renum_a, renum_b, &console);
  if (jimm_cmd->parsed()) {
    ParseUin(jimm_owner, &jimm.owner);
    return RunJimm(fs, jimm, &console);
  }
  return kExitUsage;
}

}  // namespace
}  // namespace tovalmere

int main(int argc, char** argv) {
  // Nothing may end the tool with a stack trace or an abort: a failure of
  // memory is one more failed operation.
  try {
    tovalmere::SetUpStandardStreams();
    return tovalmere::Main(tovalmere::Utf8Arguments(argc, argv));
  } catch (const std::bad_alloc&) {
    std::fputs("tovalmere: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tovalmere: %s\n", e.what());
  } catch (...) {
    std::fputs("tovalmere: unexpected failure\n", stderr);
  }
  return tovalmere::kExitFailed;
}
