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
// made into pages and written in the background (a few contacts at once
// where there are threads, while the next ones are read: each contact's
// pages are its own); the index is written at Finish, once every contact's
// pages are. The folder appears under its final name only then
// (staged_folder.h). Where the file system does not bear calls from
// several threads (FileSystem::ThreadSafe(): one that counts or records
// its steps), the pages are made on the calling thread.
//
// Not thread safe.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_SINK_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_SINK_H_

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/export_sink.h"
#include "export/html/background.h"
#include "export/html/contact_history.h"
#include "export/staged_folder.h"
#include "platform/file_system.h"
#include "text/utf8_table.h"

namespace tovalmere {

struct HtmlExportOptions {
  std::string title = "Message history";  // of the index page
  size_t page_messages = 5000;  // a page holds at most this many pieces
};

class HtmlSink final : public ExportSink {
 public:
  // out: the folder to make (UTF-8, as typed).
  HtmlSink(FileSystem* fs, const std::string& out,
           const HtmlExportOptions& options);

  // Makes the working folder; call before anything else.
  Status Open();

  // Texts in the code page, converted to UTF-8 in the background.
  WalkOptions::Text TextForm() const override {
    return WalkOptions::Text::kCodePage;
  }
  Status BeginContact(const ExportContact& contact) override;
  Status Message(const WalkPiece& message) override;
  Status EndContact(const Status& read, const ContactTally& tally) override;
  Status ProtectedContact(const ExportContact& contact) override;
  Status Finish(const Status& outcome) override;

 private:
  // A contact's pages, made but not written yet.
  struct Rendered {
    ContactSummary summary;
    std::vector<std::pair<std::string, std::string>> files;  // path, bytes
  };
  // What became of a contact given to the background.
  struct Written {
    ContactSummary summary;
    Status status;
  };
  static Rendered Render(ContactHistory history, const Utf8Table& utf8,
                         const HtmlExportOptions& options);
  // Makes and writes a contact's pages (in the background).
  void Write(ContactHistory history, const Utf8Table& utf8, Written* written);
  // Waits for the background; the first contact's failure, if any.
  Status WaitForContacts();

  FileSystem* folder_fs_;
  StagedFolder folder_;
  HtmlExportOptions options_;
  ContactHistory current_;                 // its texts still in the code page
  std::shared_ptr<const Utf8Table> utf8_;  // for the current contact's texts
  int utf8_codepage_ = 0;
  bool in_contact_ = false;
  std::deque<Written> written_;      // of every contact, in order
  std::atomic<bool> failed_{false};  // a contact's pages could not be written
  std::unique_ptr<Background> background_;  // ends before the above
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_SINK_H_
