// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/dump_writer.h"

#include <sstream>

#include "gtest/gtest.h"
#include "history/event_io.h"
#include "history/scramble.h"

namespace tovalmere {
namespace {

HistoryPiece EventPiece(int32_t sender, double time, uint8_t msg_type,
                        const std::string& text,
                        uint8_t state = kScrambleInitialState) {
  HistoryPiece p;
  p.type = HistoryPiece::Type::kEvent;
  p.offset = 74;
  p.length = 37 + static_cast<int64_t>(text.size());
  p.event = NewEvent(3, sender, time, static_cast<int32_t>(text.size()));
  SetMsgType(&p.event, msg_type);
  p.text = text;
  if (!p.text.empty()) ScrambleText(&p.text[0], p.text.size(), sender, state);
  p.order_time = msg_type == kMsgUntimed ? 39512.75 : time;
  return p;
}

DumpContext Context(bool has_contact, int32_t contact) {
  DumpContext c;
  c.has_contact = has_contact;
  c.contact = contact;
  c.state = kScrambleInitialState;
  c.codepage = 1251;
  return c;
}

TEST(DumpWriterTest, RecordsTellDirectionTimeAndText) {
  const DumpRecord in =
      MakeDumpRecord(EventPiece(123, 39512.5, 4, "\xCF\xF0\xE8\xE2\xE5\xF2"),
                     Context(true, 123));
  EXPECT_TRUE(in.has_event);
  EXPECT_EQ("in", in.direction);
  EXPECT_EQ("2008-03-05 12:00:00", in.time);
  EXPECT_EQ("", in.fitted_time);
  EXPECT_EQ("Привет", in.text);
  EXPECT_EQ(3, in.event_class);
  EXPECT_EQ(4, in.msg_type);
  EXPECT_EQ(6, in.text_length);

  EXPECT_EQ("out",
            MakeDumpRecord(EventPiece(77, 39512.5, 4, "x"), Context(true, 123))
                .direction);
  EXPECT_EQ("",
            MakeDumpRecord(EventPiece(77, 39512.5, 4, "x"), Context(false, 0))
                .direction);

  const DumpRecord untimed =
      MakeDumpRecord(EventPiece(77, 1.5, 6, ""), Context(true, 123));
  EXPECT_EQ("1899-12-31 12:00:00", untimed.time);
  EXPECT_EQ("2008-03-05 18:00:00", untimed.fitted_time);

  const DumpRecord garbage =
      MakeDumpRecord(EventPiece(77, 1e300, 4, ""), Context(true, 123));
  EXPECT_EQ("", garbage.time);
  EXPECT_EQ(1e300, garbage.time_value);

  // Read under another state, the same stored bytes are not the text.
  DumpContext other = Context(true, 123);
  other.state = 0x37;
  EXPECT_NE(
      "Привет",
      MakeDumpRecord(EventPiece(123, 1.0, 4, "\xCF\xF0\xE8\xE2\xE5\xF2"), other)
          .text);
  EXPECT_EQ(
      "Привет",
      MakeDumpRecord(EventPiece(123, 1.0, 4, "\xCF\xF0\xE8\xE2\xE5\xF2", 0x37),
                     other)
          .text);
}

std::string Written(DumpFormat format, const DumpRecord& r) {
  std::ostringstream out;
  std::unique_ptr<DumpWriter> w = NewDumpWriter(format, &out);
  w->Begin();
  w->Write(r);
  w->End();
  return out.str();
}

TEST(DumpWriterTest, TextsKeepTheirLinesAndShowControlCodes) {
  DumpRecord r =
      MakeDumpRecord(EventPiece(123, 39512.5, 4, ""), Context(true, 123));
  r.text = "one\r\ntwo\nthree\x1B[2J, \"four\"";
  EXPECT_EQ(
      "2008-03-05 12:00:00 in  123 [3/4] one\n    two\n    three\\x1B[2J, "
      "\"four\"\n",
      Written(DumpFormat::kText, r));
  EXPECT_EQ(
      "type,offset,length,time,time_value,fitted_time,direction,sender,class,"
      "msg_type,"
      "text_length,text\n"
      "event,74,37,2008-03-05 12:00:00,39512.5,,in,123,3,4,0,"
      "\"one\r\ntwo\nthree\x1B[2J, \"\"four\"\"\"\n",
      Written(DumpFormat::kCsv, r));
}

}  // namespace
}  // namespace tovalmere
