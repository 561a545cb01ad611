// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// One contact's history as the HTML export holds it until its pages are
// written: the pieces of the file in time order, their texts in one buffer,
// and what the contact table tells about it. Memory grows with the largest
// contact (about the size of its texts plus 48 bytes a piece), not with the
// account.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_CONTACT_HISTORY_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_CONTACT_HISTORY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "account/contact_tally.h"
#include "export/export_sink.h"
#include "export/html/activity_chart.h"
#include "export/html/page_plan.h"

namespace tovalmere {

struct HistoryItem {
  double key = 0;  // the time it is ordered by (its own until Render)
  WalkPiece::Kind type = WalkPiece::Kind::kEvent;
  bool has_event = false;
  bool dated = false;  // the time is a date
  bool incoming = false;
  bool untimed = false;
  int32_t sender = 0;
  int32_t text_length = 0;  // stored bytes
  int64_t offset = 0, length = 0;
  uint64_t text_begin = 0;
  uint32_t text_size = 0;
  int32_t month = -1;  // of the time it shows under; -1 before the first date
};

// What the contact table and the overview show.
struct ContactSummary {
  ExportContact contact;
  bool is_protected = false;  // nothing in it can be read
  ContactTally tally;          // the figures shown, as the walk counted them
  // The pages written, in order: their keys, labels, files and counts.
  struct Page {
    std::string key, label, file, search;
    int year = 0;
    int64_t messages = 0;
  };
  std::vector<Page> pages;
  std::string overview;  // the contact's first page (index links here)
};

struct ContactHistory {
  ContactSummary summary;
  const ContactNames* names = nullptr;  // for the senders; null: none
  std::vector<HistoryItem> items;
  std::string texts;

  std::string_view TextOf(const HistoryItem& item) const {
    return std::string_view(texts.data() + item.text_begin, item.text_size);
  }
  void Clear() {
    summary = ContactSummary();
    items.clear();
    texts.clear();
  }
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_CONTACT_HISTORY_H_
