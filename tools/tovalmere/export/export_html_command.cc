// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/export_html_command.h"

#include <vector>

#include "command_util.h"
#include "console.h"
#include "export/export_reader.h"
#include "export/html/html_sink.h"

namespace tovalmere {

// Exports the histories of a folder, or those of one contact, as a static HTML site. It lists the
// histories, narrows them if asked, opens the sink, sends each history through ExportOneHistory
// and finishes the sink. One sink serves the whole run, so it is opened before the first history
// and finished after the last. The first error ends the run.
int RunExportHtml(FileSystem* fs, const ExportHtmlOptions& options, Console* console) {
  if (!FolderExists(fs, options.folder)) {
    PrintError(console, options.folder, "no such folder");
    return kExitFailed;
  }
  // An empty folder becomes ".", so back() below has a character to look at.
  std::string folder = NativePath(options.folder.empty() ? "." : options.folder);
  if (folder.back() != fs->Separator() && folder.back() != '/') folder += fs->Separator();
  std::vector<ExportHistory> histories;
  // An empty list is no error by itself: without a chosen contact the run goes on and reports 0
  // contacts.
  Status s = ListHistories(fs, folder, &histories);
  if (!s.ok()) {
    PrintError(console, options.folder, s.ToString());
    return kExitFailed;
  }
  if (options.one_contact) {
    std::vector<ExportHistory> chosen;
    for (const ExportHistory& h : histories) {
      // Can match more than one file, since "007" and "7" are the same contact.
      if (h.contact == options.contact) chosen.push_back(h);
    }
    if (chosen.empty()) {
      PrintError(console, options.folder,
                 "no history of contact " + std::to_string(static_cast<uint32_t>(options.contact)));
      return kExitFailed;
    }
    histories.swap(chosen);
  }

  HtmlExportOptions html;
  std::string named = options.folder;
  while (named.size() > 1 && (named.back() == '/' || named.back() == '\\')) named.pop_back();
  const std::string name = FileNameOf(named, fs->Separator());
  html.title = name.empty() || name == "." ? "Message history" : "Message history: " + name;
  if (options.page_messages > 0) html.page_messages = options.page_messages;
  HtmlSink sink(fs, options.out, html);
  s = sink.Open();
  if (!s.ok()) {
    PrintError(console, options.out, s.ToString());
    return kExitFailed;
  }
  ExportReadOptions read;
  read.codepage = options.codepage;
  read.state = options.state;
  for (size_t i = 0; i < histories.size(); ++i) {
    // The carriage return draws each count over the last one, which is no longer than the new one.
    if (console->progress) {
      *console->err << "\rtovalmere: " << i + 1 << " of " << histories.size() << " contacts"
                    << std::flush;
    }
    s = ExportOneHistory(fs, folder + histories[i].name, histories[i], read, &sink);
    if (!s.ok()) {
      // Ends the counter's line so that the error starts on its own.
      if (console->progress) *console->err << '\n';
      PrintError(console, options.folder + "/" + histories[i].name, s.ToString());
      return kExitFailed;
    }
  }
  // With no histories no counter was drawn, so there is no line to end.
  if (console->progress && !histories.empty()) *console->err << '\n';
  s = sink.Finish();
  if (!s.ok()) {
    PrintError(console, options.out, s.ToString());
    return kExitFailed;
  }
  *console->out << options.out << ": " << histories.size()
                << (histories.size() == 1 ? " contact" : " contacts") << " exported; open "
                << options.out << "/index.html\n";
  return kExitOk;
}

}  // namespace tovalmere
