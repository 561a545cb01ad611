// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The HTML export: a folder that opens in any browser from the disk, with no
// server and nothing from the network.
//
//   index.html             the contacts, their counts and activity
//   contacts/N.html        a contact's only page, or its overview
//   contacts/N-P.html      a contact's page for the period P (page_plan.h)
//   search/manifest.js     the pages a search goes through
//   search/words/K.js      the account's word index, part by part
//   search/N-P.js          one page's messages for the search
//   search/N.words         the contact's share of the word index
//                          (search_index.h has the layout)
//   assets/tovalmere.css, assets/tovalmere.js
//   .tovalmere-contacts    how each contact's files were made
//                          (export_manifest.h)
//
// A contact's pieces are kept until EndContact, then put in time order,
// made into pages in memory and written; the index is written at Finish.
// The folder appears under its final name only then (staged_folder.h).
// Making the pages is the work of a maker (NewMaker), which the export may
// run ahead on other threads; the calling thread writes every file.
//
// Exporting again into an earlier export carries over the files of each
// contact whose history file is the one the earlier export read, unchanged
// since, and whose options are the same: they get a second name in the new
// folder (a copy where the volume has no such names), the earlier folder
// stays whole until the new one takes its place, and the index counts the
// contact from the figures the manifest kept.
//
// Not thread safe.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_SINK_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_SINK_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/export_sink.h"
#include "export/html/contact_history.h"
#include "export/html/export_manifest.h"
#include "export/staged_folder.h"
#include "platform/file_system.h"
#include "text/utf8_table.h"

namespace tovalmere {

struct HtmlExportOptions {
  std::string title = "Message history";  // of the index page
  size_t page_messages = 5000;  // a page holds at most this many pieces
  // What else the pages are made with, recorded for each contact; an
  // export again with other values makes them anew.
  std::string tool_version;
  int state = 0;
  std::string reading;  // ExportTarget::reading
  // Names for the senders shown (--names); null: none.
  std::shared_ptr<const ContactNames> names;
};

// Where a contact's share of the word index lies in the folder.
std::string ContactWordsFile(const std::string& contact);

class HtmlSink final : public ExportSink {
 public:
  // out: the folder to make (UTF-8, as typed).
  HtmlSink(FileSystem* fs, const std::string& out,
           const HtmlExportOptions& options);
  ~HtmlSink() override;

  // Makes the working folder; call before anything else.
  Status Open();

  // Texts in the code page, converted to UTF-8 with the pages.
  WalkOptions::Text TextForm() const override {
    return WalkOptions::Text::kCodePage;
  }
  Status BeginContact(const ExportContact& contact) override;
  Status Message(const WalkPiece& message) override;
  Status EndContact(const Status& read, const ContactTally& tally) override;
  Status ProtectedContact(const ExportContact& contact) override;
  Status Finish(const Status& outcome) override;

  std::unique_ptr<ContactMaker> NewMaker() const override;
  Status Made(std::unique_ptr<ContactMaker> maker, std::string made) override;

  bool Unchanged(const ExportContact& contact) override;
  Status Carry(const ExportContact& contact, ContactTally* tally) override;

 private:
  class Maker;

  std::string MadeWith(const ExportContact& contact) const;
  // The earlier export's record of contact.file whose files are all there;
  // null when there is none.
  const ContactRecord* Earlier(const std::string& file);
  Status CarryRecord(const ContactRecord& record);
  Status WriteWordIndex();

  FileSystem* fs_;
  StagedFolder folder_;
  HtmlExportOptions options_;
  std::unique_ptr<Maker> current_;  // of the contact under way
  std::string made_;                // what current_ made, if it did
  bool in_contact_ = false;
  std::vector<ContactSummary> contacts_;  // of every contact written
  // The same contacts' records; a protected one's made_with is empty.
  std::vector<ContactRecord> records_;
  std::map<std::string, ContactRecord> earlier_;  // by file name
  std::string pages_made_with_;  // what every contact's pages share
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_SINK_H_
