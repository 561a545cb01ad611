// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The three forms in which `tovalmere dump` shows a history: text for
// people, JSON and CSV for other programs. Every form has one record per
// piece of the file (event, damaged stretch, cut-short tail) in file order,
// and the machine forms keep the same field names and order for every
// record:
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

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_DUMP_WRITER_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_DUMP_WRITER_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "account/contact_names.h"
#include "account/history_walk.h"

namespace tovalmere {

enum class DumpFormat { kText, kJson, kCsv };

// A writer only formats: the pieces come from a HistoryWalk that reads
// texts as WalkOptions::Text::kUtf8.
class DumpWriter {
 public:
  virtual ~DumpWriter() = default;
  virtual void Begin() {}
  virtual void Write(const WalkPiece& piece) = 0;
  virtual void End() {}
};

// names (may be null): the text form shows a sender's name beside its
// number.
std::unique_ptr<DumpWriter> NewDumpWriter(DumpFormat format, std::ostream* out,
                                          const ContactNames* names = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_DUMP_WRITER_H_
