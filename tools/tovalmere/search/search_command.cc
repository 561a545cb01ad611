// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "search/search_command.h"

#include <vector>

#include "account_folder.h"
#include "console.h"
#include "history/scramble.h"
#include "progress_line.h"
#include "search/search_db.h"
#include "search/search_scan.h"

namespace tovalmere {

namespace {

// The singular is used for exactly 1, so no hits read as "0 messages found in 0 contacts" and one
// hit as "1 message found in 1 contact".
std::string Summary(int64_t hits, int64_t contacts) {
  return std::to_string(hits) + (hits == 1 ? " message" : " messages") + " found in " +
         std::to_string(contacts) + (contacts == 1 ? " contact" : " contacts");
}

// Checks that the database can be opened, streams its hits through the writer and turns the
// outcome into an exit code. The folder, code page and thread options play no part here.
int SearchDb(FileSystem* fs, const SearchOptions& o, const TextQuery& query,
             Console* console) {
  // In a build without SQLite, SearchDatabase is called only for the message in its status. That
  // variant ignores its callback, so the nullptr is never invoked.
  if (!DatabaseSearchAvailable()) {
    PrintError(console, "", SearchDatabase("", o.db, query, nullptr).ToString());
    return kExitFailed;
  }
  // SQLite's own words for these are of little help.
  const std::string native = NativePath(o.db);
  std::vector<std::string> names;
  // A successful List is what marks the path as a folder; the names it returns are not used.
  if (!fs->Exists(native) || fs->List(native + fs->Separator(), &names).ok()) {
    PrintError(console, o.db, fs->Exists(native) ? "is a folder, not a database" : "no such file");
    return kExitFailed;
  }
  HitWriter writer(o.format, o.colour, console->out);
  writer.Begin();
  int64_t contacts = 0;
  std::string last_file;
  const Status s = SearchDatabase(native, o.db, query, [&](const SearchHit& hit) {
    // The contact filter is applied to the rows here, not in the SQL, so it has to come before the
    // counting or the summary would include other contacts.
    if (o.has_contact && hit.contact != o.contact) return;
    // Counts changes of file name, which works only because rows arrive ordered by contact and
    // then file. Files a, a, b give 2; unsorted rows such as a, b, a would give 3.
    if (hit.file != last_file) ++contacts;
    last_file = hit.file;
    writer.Write(hit);
  });
  // End runs even if the query failed part-way, so the JSON array is closed around the hits
  // already written. The error is printed after the flush.
  writer.End();
  if (o.format == HitFormat::kText) *console->out << Summary(writer.written(), contacts) << '\n';
  console->out->flush();
  if (!s.ok()) {
    PrintError(console, "", s.ToString());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

// Parses the query first, so a bad one ends with the usage code before any file is touched.
// Finding nothing is still a success; only errors change the exit code.
int RunSearch(FileSystem* fs, const SearchOptions& o, Console* console) {
  TextQuery query;
  std::string why;
  if (!TextQuery::Parse(o.query, o.regex, &query, &why)) {
    PrintError(console, "", why);
    return kExitUsage;
  }
  if (!o.db.empty()) return SearchDb(fs, o, query, console);

  std::vector<AccountEntry> entries;
  Status s = ListAccount(fs, o.folder, o.has_contact ? &o.contact : nullptr, &entries);
  if (!s.ok()) {
    PrintError(console, "", s.ToString());
    return kExitFailed;
  }
  std::vector<std::string> paths;
  int64_t total = 0;
  for (const AccountEntry& e : entries) {
    paths.push_back(e.native_path);
    total += e.size;
  }
  ScanOptions scan;
  // One code page is settled for all the histories before the scan, because ScanAccount builds a
  // single byte table from it.
  scan.codepage = ResolveCodePage(fs, o.codepage, paths, kScrambleInitialState, o.folder, console);
  scan.threads = o.threads;

  HitWriter writer(o.format, o.colour, console->out);
  writer.Begin();
  int64_t contacts = 0;
  bool failed = false;
  {
    AccountProgress progress(console, "searched", entries.size(), total);
    ScanAccount(fs, entries, query, scan, [&](size_t i, ScanResult* r, int64_t bytes) {
      progress.Update(i, bytes);
      if (r == nullptr) return;
      if (!r->hits.empty() || !r->status.ok()) progress.Clear();
      // Hits are written before the status is looked at, so a history that fails part-way still
      // shows and counts what it gave. The failure is remembered for the exit code while the scan
      // goes on.
      for (const SearchHit& hit : r->hits) writer.Write(hit);
      if (!r->hits.empty()) ++contacts;
      if (!r->status.ok()) {
        PrintError(console, entries[i].path, "cannot be read: " + r->status.ToString());
        failed = true;
      }
    });
  }
  writer.End();
  // The summary is for the text format alone; after the closing bracket it would make the JSON
  // output unparsable.
  if (o.format == HitFormat::kText) *console->out << Summary(writer.written(), contacts) << '\n';
  console->out->flush();
  return failed ? kExitFailed : kExitOk;
}

}  // namespace tovalmere
