// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "commands/search_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "account/account_run.h"
#include "cli/account_options.h"
#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "search/search_db.h"
#include "search/search_scan.h"

namespace tovalmere {

namespace {

// The singular is for a count of exactly 1, so no hits read "0 messages found in 0 contacts".
std::string Summary(int64_t hits, int64_t contacts) {
  return std::to_string(hits) + (hits == 1 ? " message" : " messages") +
         " found in " + std::to_string(contacts) +
         (contacts == 1 ? " contact" : " contacts");
}

int SearchDb(FileSystem* fs, const SearchOptions& o, const TextQuery& query,
             Console* console) {
  if (!DatabaseSearchAvailable()) {
    PrintError(console, "",
               SearchDatabase("", o.db, query, nullptr).ToString());
    return kExitSearchFailed;
  }
  // SQLite's own words for these are of little help.
  const std::string native = NativePath(o.db);
  // The folder first: Windows finds none by a name that ends with its
  // separator.
  const bool folder = !o.db.empty() && FolderExists(fs, o.db);
  if (folder || !fs->Exists(native)) {
    PrintError(console, o.db,
               folder ? "is a folder, not a database" : "no such file");
    return kExitSearchFailed;
  }
  HitWriter writer(o.format, o.colour, console->out);
  writer.Begin();
  int64_t contacts = 0;
  std::string last_file;
  const Status s =
      SearchDatabase(native, o.db, query, [&](const SearchHit& hit) {
        if (o.has_contact && hit.contact != o.contact) return;
        if (!o.window.Holds(hit.time)) return;
        SearchHit named;
        if (o.names) {
          named = hit;
          named.name = o.names->NameOf(hit.contact);
        }
        if (hit.file != last_file) ++contacts;
        last_file = hit.file;
        writer.Write(o.names ? named : hit);
      });
  writer.End();
  // A database that could not be searched has no count to give.
  if (o.format == HitFormat::kText && (s.ok() || writer.written() > 0))
    *console->out << Summary(writer.written(), contacts) << '\n';
  console->out->flush();
  if (!s.ok()) {
    PrintError(console, "", s.ToString());
    return kExitSearchFailed;
  }
  return writer.written() > 0 ? kExitOk : kExitNotFound;
}

}  // namespace

int RunSearch(FileSystem* fs, const SearchOptions& o, Console* console) {
  TextQuery query;
  std::string why;
  if (!TextQuery::Parse(o.query, o.regex, &query, &why)) {
    PrintError(console, "", why);
    return kExitUsage;
  }
  if (!o.db.empty()) return SearchDb(fs, o, query, console);

  AccountRequest request;
  request.folder = o.folder;
  request.has_contact = o.has_contact;
  request.contact = o.contact;
  request.codepage = o.codepage;
  request.doing = "searched";
  request.names = o.names;
  request.window = o.window;
  AccountRun run;
  if (!run.Open(fs, request, console)) return kExitSearchFailed;
  const std::vector<AccountEntry>& entries = run.entries();
  ScanOptions scan;
  scan.codepage = run.codepage();
  scan.threads = o.threads;
  scan.window = o.window;
  // A reader that went away (`| head -1`) has had what it wanted. Asked
  // right after the writes, while the system still tells why they failed.
  bool reader_gone = false;
  scan.stopped = [&reader_gone] { return reader_gone; };

  HitWriter writer(o.format, o.colour, console->out);
  writer.Begin();
  int64_t contacts = 0;
  bool failed = false;
  {
    // The histories are read ahead of this loop (search_scan.h).
    AccountProgress& progress = *run.progress();
    ScanAccount(fs, entries, query, scan,
                [&](size_t i, ScanResult* r, int64_t bytes) {
                  progress.Update(i, bytes);
                  if (r == nullptr) return;
                  if (!r->hits.empty() || !r->status.ok() ||
                      !r->skipped.empty())
                    progress.Clear();
                  for (SearchHit& hit : r->hits) {
                    hit.name = entries[i].contact_name;
                    writer.Write(hit);
                  }
                  if (!*console->out && !reader_gone)
                    reader_gone = StdoutReaderGone();
                  if (!r->hits.empty()) ++contacts;
                  if (!r->status.ok()) {
                    PrintError(console, entries[i].path,
                               "cannot be read: " + r->status.ToString());
                    failed = true;
                  } else if (!r->skipped.empty()) {
                    // On standard error: the results stay the hits alone.
                    PrintError(console, entries[i].path,
                               "skipped, " + r->skipped);
                  }
                });
    progress.Clear();
  }
  writer.End();
  if (o.format == HitFormat::kText)
    *console->out << Summary(writer.written(), contacts) << '\n';
  console->out->flush();
  if (failed) return kExitSearchFailed;
  return writer.written() > 0 ? kExitOk : kExitNotFound;
}

namespace {

struct SearchLine {
  SearchOptions options;
  std::vector<std::string> args;  // FOLDER QUERY..., or QUERY... with --db
  std::string format = "text";
  AccountFilter filter;
};

int RunSearchLine(FileSystem* fs, const SearchLine& line, Console* console) {
  SearchOptions o = line.options;
  const size_t folder = o.db.empty() ? 1 : 0;
  if (line.args.size() < folder + 1) {
    *console->err
        << "tovalmere: search: give FOLDER and QUERY, or --db FILE and QUERY"
        << "\nRun 'tovalmere search --help' for usage.\n";
    return kExitUsage;
  }
  if (folder == 0 && line.args.size() > 1 && FolderExists(fs, line.args[0])) {
    // Not a word of the query: a FOLDER given beside --db.
    *console->err << "tovalmere: search: " << line.args[0]
                  << " is a folder; with --db FILE give the query alone"
                  << "\nRun 'tovalmere search --help' for usage.\n";
    return kExitUsage;
  }
  if (folder == 1) o.folder = line.args[0];
  for (size_t i = folder; i < line.args.size(); ++i) {
    o.query += (i > folder ? " " : "") + line.args[i];
  }
  o.format = line.format == "json" ? HitFormat::kJson : HitFormat::kText;
  o.colour = StdoutTakesColour();
  if (!PrepareAccountFilter(fs, line.filter, console, &o.names))
    return kExitUsage;
  o.window = line.filter.window;
  return RunSearch(fs, o, console);
}

}  // namespace

CommandRun AddSearchCommand(CLI::App* command) {
  DescribeCommand(
      command, "find messages in an account's histories",
      "Finds the messages of every history of FOLDER that QUERY matches: "
      "words as whole words, case and diacritics folded; "
      "\"quoted words\" a phrase, word* a prefix, a OR b, -word or NOT word, "
      "parentheses; words side by side must all be there. With --regex "
      "QUERY is a regular expression (RE2's syntax, case folded) instead. "
      "Prints contact, time, direction and text with the matches marked: in "
      "colour on a terminal, between [[ and ]] otherwise. With --db, an "
      "exported database (export --format sqlite) is searched through its "
      "full-text index instead: give QUERY alone. Files of FOLDER that are no "
      "readable history are named on standard error.",
      kSearchExitStatusHelp);
  auto line = std::make_shared<SearchLine>();
  SearchOptions* o = &line->options;
  command
      ->add_option("FOLDER QUERY", line->args,
                   "the account's history folder and the query (its words may "
                   "be given as "
                   "separate arguments)")
      ->required()
      ->expected(1, -1);
  command->add_flag("--regex", o->regex, "QUERY is a regular expression");
  command->add_option("--db", o->db, "an exported database to search instead")
      ->type_name("FILE");
  command->add_option("--format", line->format, "text (default) or json")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "json"}));
  AddContactOption(command, &o->has_contact, &o->contact);
  AddCodePageChoiceOption(command, &o->codepage);
  AddAccountFilterOptions(command, &line->filter);
  return RunWith(line, RunSearchLine);
}

}  // namespace tovalmere
