// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The forms in which `tovalmere dump` shows a history: text for a
// terminal, txt for reading and searching in an editor, JSON and CSV for
// other programs. Every form has one record per piece of the file (event,
// damaged stretch, cut-short tail) in file order, and the machine forms
// keep the same field names and order for every record:
//   type         "event", "damaged" or "cut_short"
//   offset       where the piece begins in the file
//   length       bytes of the file it covers
//   time         "YYYY-MM-DD HH:MM:SS" as stored; null (empty) when the
//                stored value is no date or there is no fixed part
//   time_value   the stored OLE date as a number
//   fitted_time  for an untimed event (message type 6): the time it counts
//                with in the order
//   direction    "in" when the sender is the contact the file is named by,
//                else "out"; null when the file name is no number
//   sender, class, msg_type, text_length   the fixed part's fields
//   text         the text, unscrambled and in UTF-8 (for a cut-short
//                record: as much as is there)
//   name         the contact's name, the same on every record; only where
//                the contact has one, so that the records of a history
//                without names are as they always were
//
// txt groups the pieces by day under a heading, one message a line
// ("12:00:00 in  Ivan: text"), the further lines of a text indented by four
// spaces, damaged stretches and a cut-short tail on lines of their own
// between "---" (docs/export.md shows it).

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_DUMP_WRITER_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_DUMP_WRITER_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "account/contact_names.h"
#include "account/history_walk.h"

namespace tovalmere {

enum class DumpFormat { kText, kJson, kCsv, kTxt };

// What a writer knows of the history besides its pieces.
struct DumpStyle {
  std::string contact;  // txt: the history's file name, for its heading
  std::string name;     // the contact's name; empty: none
  // csv: for spreadsheets: a byte-order mark, CRLF line ends, and a text or
  // name that begins with = + - @, a tab or a CR gets a leading apostrophe,
  // so that it is never taken for a formula.
  bool spreadsheet = false;
  // text: a sender's name shown beside its number; null: none.
  const ContactNames* names = nullptr;
};

// A writer only formats: the pieces come from a HistoryWalk that reads
// texts as WalkOptions::Text::kUtf8.
class DumpWriter {
 public:
  virtual ~DumpWriter() = default;
  virtual void Begin() {}
  virtual void Write(const WalkPiece& piece) = 0;
  virtual void End() {}
};

std::unique_ptr<DumpWriter> NewDumpWriter(DumpFormat format, std::ostream* out,
                                          const DumpStyle& style = DumpStyle());

// Appends to *out, which outlives the writer: the whole history in memory,
// as an export makes a contact's file.
std::unique_ptr<DumpWriter> NewDumpWriter(DumpFormat format, std::string* out,
                                          const DumpStyle& style = DumpStyle());

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_DUMP_WRITER_H_
