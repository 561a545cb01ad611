// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A history read by the walk and written by the dump's writers: what the
// walk decodes (direction, times, texts under a state) and how each form
// shows it.

#include "account/dump_writer.h"

#include <sstream>

#include "gtest/gtest.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "testing/file_helpers.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

constexpr char kPrivet1251[] = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет"

test::Record Message(int32_t sender, double time, const std::string& text,
                     uint8_t state = kScrambleInitialState,
                     int32_t msg_type = 4) {
  test::Record r;
  r.event_class = 3;
  r.sender = sender;
  r.time = time;
  r.msg_type = msg_type;
  r.text = text;
  if (!r.text.empty()) ScrambleText(&r.text[0], r.text.size(), sender, state);
  return r;
}

// Walks the bytes as the history named name and writes every piece.
std::string Dumped(const std::string& name, const std::string& bytes,
                   DumpFormat format, uint8_t state = kScrambleInitialState) {
  test::TempDir dir;
  test::WriteFile(dir.File(name), bytes);
  WalkOptions options;
  options.codepage = 1251;
  options.state = state;
  int32_t contact = 0;
  const bool has_contact =
      name.find_first_not_of("0123456789") == std::string::npos;
  if (has_contact) contact = std::stoi(name);
  HistoryKind kind;
  std::string why;
  std::unique_ptr<HistoryWalk> walk;
  EXPECT_TRUE(HistoryWalk::Open(DefaultFileSystem(), dir.File(name),
                                has_contact, contact, options, &kind, &why,
                                &walk)
                  .ok());
  if (walk == nullptr) return "(not read: " + why + ")";
  std::ostringstream out;
  std::unique_ptr<DumpWriter> w = NewDumpWriter(format, &out);
  w->Begin();
  WalkPiece piece;
  while (walk->Next(&piece)) w->Write(piece);
  w->End();
  EXPECT_TRUE(walk->status().ok());
  return out.str();
}

TEST(DumpWriterTest, EveryPieceInEveryForm) {
  const std::string bytes =
      test::HistoryBytes({Message(123, 39512.5, kPrivet1251),
                          Message(77, 39512.75,
                                  "one\r\ntwo\nthree\x1B[2J, "
                                  "\"four\""),
                          Message(77, 1e300, "")}) +
      "junk";
  const struct {
    const char* name;
    DumpFormat format;
    const char* want;
  } cases[] = {
      {"123", DumpFormat::kText,
       "2008-03-05 12:00:00 in  123 [3/4] Привет\n"
       "2008-03-05 18:00:00 out 77 [3/4] one\n    two\n    three\\x1B[2J, "
       "\"four\"\n"
       "(time 1e+300) out 77 [3/4] \n"
       "--- 4 damaged bytes at offset 143, no record there ---\n"},
      // A file name that is no number tells no direction.
      {"notes", DumpFormat::kText,
       "2008-03-05 12:00:00 ?   123 [3/4] Привет\n"
       "2008-03-05 18:00:00 ?   77 [3/4] one\n    two\n    three\\x1B[2J, "
       "\"four\"\n"
       "(time 1e+300) ?   77 [3/4] \n"
       "--- 4 damaged bytes at offset 143, no record there ---\n"},
      {"123", DumpFormat::kCsv,
       "type,offset,length,time,time_value,fitted_time,direction,sender,"
       "class,msg_type,text_length,text\n"
       "event,0,43,2008-03-05 12:00:00,39512.5,,in,123,3,4,6,Привет\n"
       "event,43,63,2008-03-05 18:00:00,39512.75,,out,77,3,4,26,"
       "\"one\r\ntwo\nthree\x1B[2J, \"\"four\"\"\"\n"
       "event,106,37,,1e+300,,out,77,3,4,0,\n"
       "damaged,143,4,,,,,,,,,\n"},
      {"123", DumpFormat::kJson,
       "[\n"
       "{\"type\":\"event\",\"offset\":0,\"length\":43,\"time\":\"2008-03-05 "
       "12:00:00\",\"time_value\":39512.5,\"fitted_time\":null,\"direction\":"
       "\"in\",\"sender\":123,\"class\":3,\"msg_type\":4,\"text_length\":6,"
       "\"text\":\"Привет\"},\n"
       "{\"type\":\"event\",\"offset\":43,\"length\":63,\"time\":\"2008-03-05 "
       "18:00:00\",\"time_value\":39512.75,\"fitted_time\":null,"
       "\"direction\":\"out\",\"sender\":77,\"class\":3,\"msg_type\":4,"
       "\"text_length\":26,\"text\":\"one\\r\\ntwo\\nthree\\u001b[2J, "
       "\\\"four\\\"\"},\n"
       "{\"type\":\"event\",\"offset\":106,\"length\":37,\"time\":null,"
       "\"time_value\":1e+300,\"fitted_time\":null,\"direction\":\"out\","
       "\"sender\":77,\"class\":3,\"msg_type\":4,\"text_length\":0,\"text\":"
       "\"\"},\n"
       "{\"type\":\"damaged\",\"offset\":143,\"length\":4,\"time\":null,"
       "\"time_value\":null,\"fitted_time\":null,\"direction\":null,"
       "\"sender\":null,\"class\":null,\"msg_type\":null,\"text_length\":null,"
       "\"text\":null}\n"
       "]\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, Dumped(c.name, bytes, c.format))
        << c.name << " " << static_cast<int>(c.format);
  }
}

TEST(DumpWriterTest, UntimedEventsShowTheirFittedTime) {
  const std::string bytes = test::HistoryBytes(
      {Message(123, 39512.5, "a"),
       Message(77, 1.5, "b", kScrambleInitialState, kMsgUntimed),
       Message(123, 39513.5, "c")});
  const std::string csv = Dumped("123", bytes, DumpFormat::kCsv);
  // The stored time stays as it is; the fitted one lies between its
  // neighbours.
  EXPECT_NE(std::string::npos,
            csv.find("event,38,38,1899-12-31 12:00:00,1.5,2008-03-0"))
      << csv;
  EXPECT_NE(std::string::npos, csv.find(",out,77,3,6,1,b\n")) << csv;
}

TEST(DumpWriterTest, CutShortTailShowsWhatIsThere) {
  const std::string whole =
      test::HistoryBytes({Message(123, 39512.5, kPrivet1251)});
  EXPECT_EQ(
      "--- record at offset 0 cut short by the end of the file: 40 of 43 "
      "bytes ---\n2008-03-05 12:00:00 in  123 [3/4] При\n",
      Dumped("123", whole.substr(0, 40), DumpFormat::kText));
  EXPECT_EQ(
      "--- record at offset 0 cut short by the end of the file: 20 of 37 "
      "bytes of its fixed part ---\n",
      Dumped("123", whole.substr(0, 20), DumpFormat::kText));
}

TEST(DumpWriterTest, TextsReadUnderTheStateGiven) {
  const std::string bytes =
      test::HistoryBytes({Message(123, 39512.5, kPrivet1251, 0x37)});
  EXPECT_EQ(std::string::npos,
            Dumped("123", bytes, DumpFormat::kText).find("Привет"));
  EXPECT_NE(std::string::npos,
            Dumped("123", bytes, DumpFormat::kText, 0x37).find("Привет"));
}

}  // namespace
}  // namespace tovalmere
