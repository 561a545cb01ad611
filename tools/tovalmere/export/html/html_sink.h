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
//   search/N-P.js          the words of one page (search_index.h)
//   assets/tovalmere.css, assets/tovalmere.js
//
// A contact's pieces are kept until EndContact, then put in time order,
// made into pages in memory and written; the index is written at Finish.
// The folder appears under its final name only then (staged_folder.h).
// Making the pages is the work of a maker (NewMaker), which the export may
// run ahead on other threads; the calling thread writes every file.
//
// Not thread safe.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_SINK_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_SINK_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/export_sink.h"
#include "export/html/contact_history.h"
#include "export/staged_folder.h"
#include "platform/file_system.h"
#include "text/utf8_table.h"

namespace tovalmere {

struct HtmlExportOptions {
  std::string title = "Message history";  // of the index page
  size_t page_messages = 5000;  // a page holds at most this many pieces
  // Names for the senders shown (--names); null: none.
  std::shared_ptr<const ContactNames> names;
};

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

 private:
  class Maker;

  StagedFolder folder_;
  HtmlExportOptions options_;
  std::unique_ptr<Maker> current_;  // of the contact under way
  std::string made_;                // what current_ made, if it did
  bool in_contact_ = false;
  std::vector<ContactSummary> contacts_;  // of every contact written
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_SINK_H_
