// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A history read by the walk and written by the dump's writers: what the
// walk decodes (direction, times, texts under a state) and how each form
// shows it.

#include "account/dump_writer.h"

#include <nlohmann/json.hpp>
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
// The stream and the string writers must agree; the stream's is returned.
std::string Dumped(const std::string& name, const std::string& bytes,
                   DumpFormat format, uint8_t state = kScrambleInitialState,
                   DumpStyle style = DumpStyle()) {
  style.contact = name;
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
  std::string made;
  std::unique_ptr<DumpWriter> w = NewDumpWriter(format, &out, style);
  std::unique_ptr<DumpWriter> to_string = NewDumpWriter(format, &made, style);
  w->Begin();
  to_string->Begin();
  WalkPiece piece;
  while (walk->Next(&piece)) {
    w->Write(piece);
    to_string->Write(piece);
  }
  w->End();
  to_string->End();
  EXPECT_TRUE(walk->status().ok());
  EXPECT_EQ(out.str(), made);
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
      {"123", DumpFormat::kTxt,
       "Messages with 123\n"
       "\n== 2008-03-05, Wednesday ==\n"
       "12:00:00 in  123: Привет\n"
       "18:00:00 out 77: one\n    two\n    three\\x1B[2J, \"four\"\n"
       "(time 1e+300) out 77:\n"
       "--- 4 damaged bytes at offset 143: no message could be read there "
       "---\n"},
      {"notes", DumpFormat::kTxt,
       "Messages with notes\n"
       "\n== 2008-03-05, Wednesday ==\n"
       "12:00:00 ?   123: Привет\n"
       "18:00:00 ?   77: one\n    two\n    three\\x1B[2J, \"four\"\n"
       "(time 1e+300) ?   77:\n"
       "--- 4 damaged bytes at offset 143: no message could be read there "
       "---\n"},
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
  EXPECT_EQ(
      "Messages with 123\n"
      "--- the file ends inside the record at offset 0: 40 of 43 bytes are "
      "there, the message below as far as it goes ---\n"
      "\n== 2008-03-05, Wednesday ==\n"
      "12:00:00 in  123: При\n",
      Dumped("123", whole.substr(0, 40), DumpFormat::kTxt));
  EXPECT_EQ(
      "Messages with 123\n"
      "--- the file ends inside the record at offset 0: 20 of the 37 bytes "
      "of its fixed part are there ---\n",
      Dumped("123", whole.substr(0, 20), DumpFormat::kTxt));
}

TEST(DumpWriterTest, TxtHeadsEveryDayAndMarksUntimedMessages) {
  const std::string bytes = test::HistoryBytes(
      {Message(123, 39512.5, "a"),
       Message(77, 1.5, "b", kScrambleInitialState, kMsgUntimed),
       Message(123, 39513.25, "c\n\nd"), Message(77, 39513.5, "e")});
  EXPECT_EQ(
      "Messages with 123\n"
      "\n== 2008-03-05, Wednesday ==\n"
      "12:00:00 in  123: a\n"
      // The time the walk fitted it to, between its neighbours.
      "~13:00:00 out 77: b\n"
      "\n== 2008-03-06, Thursday ==\n"
      "06:00:00 in  123: c\n    \n    d\n"
      "12:00:00 out 77: e\n",
      Dumped("123", bytes, DumpFormat::kTxt));
}

TEST(DumpWriterTest, NamesShowOnlyWhereGiven) {
  const std::string bytes =
      test::HistoryBytes(
          {Message(123, 39512.5, kPrivet1251), Message(77, 39512.75, "ok")}) +
      "x";
  DumpStyle named;
  named.name = "Иван \"Ваня\", Петров";
  const std::string json =
      Dumped("123", bytes, DumpFormat::kJson, kScrambleInitialState, named);
  EXPECT_NE(std::string::npos,
            json.find("\"text\":\"Привет\",\"name\":\"Иван \\\"Ваня\\\", "
                      "Петров\"}"))
      << json;
  EXPECT_NE(std::string::npos,
            json.find("\"text\":null,\"name\":\"Иван \\\"Ваня\\\", Петров\"}"))
      << json;
  EXPECT_EQ(
      "type,offset,length,time,time_value,fitted_time,direction,sender,"
      "class,msg_type,text_length,text,name\n"
      "event,0,43,2008-03-05 12:00:00,39512.5,,in,123,3,4,6,Привет,"
      "\"Иван \"\"Ваня\"\", Петров\"\n"
      "event,43,39,2008-03-05 18:00:00,39512.75,,out,77,3,4,2,ok,"
      "\"Иван \"\"Ваня\"\", Петров\"\n"
      "damaged,82,1,,,,,,,,,,\"Иван \"\"Ваня\"\", Петров\"\n",
      Dumped("123", bytes, DumpFormat::kCsv, kScrambleInitialState, named));
  EXPECT_EQ(
      "Messages with Иван \"Ваня\", Петров (123)\n"
      "\n== 2008-03-05, Wednesday ==\n"
      "12:00:00 in  Иван \"Ваня\", Петров: Привет\n"
      "18:00:00 out 77: ok\n"
      "--- 1 damaged byte at offset 82: no message could be read there ---\n",
      Dumped("123", bytes, DumpFormat::kTxt, kScrambleInitialState, named));
  // With the names of --names, an outgoing message shows its sender's.
  ContactNames names;
  ASSERT_TRUE(names.Parse("77,Me\n", false).ok());
  named.names = &names;
  EXPECT_NE(std::string::npos,
            Dumped("123", bytes, DumpFormat::kTxt, kScrambleInitialState, named)
                .find("18:00:00 out Me: ok\n"));
  // A name is guarded in a spreadsheet as a text is.
  DumpStyle sheet;
  sheet.name = "=1+1";
  sheet.spreadsheet = true;
  EXPECT_EQ(
      "\xEF\xBB\xBFtype,offset,length,time,time_value,fitted_time,direction,"
      "sender,class,msg_type,text_length,text,name\r\n"
      "event,0,43,2008-03-05 12:00:00,39512.5,,in,123,3,4,6,Привет,'=1+1\r\n"
      "event,43,39,2008-03-05 18:00:00,39512.75,,out,77,3,4,2,ok,'=1+1\r\n"
      "damaged,82,1,,,,,,,,,,'=1+1\r\n",
      Dumped("123", bytes, DumpFormat::kCsv, kScrambleInitialState, sheet));
}

// Only a formula's first characters are guarded, and the rest of the text
// stays as it is, quoted where CSV needs it.
TEST(DumpWriterTest, SpreadsheetGuardsTheStartOfAFormula) {
  const struct {
    std::string text;
    std::string field;
  } kCases[] = {
      {"=1+1", "'=1+1"},
      {"-", "'-"},
      {"@a, b", "\"'@a, b\""},
      {"\r\nx", "\"'\r\nx\""},
      {"a=b", "a=b"},
      {std::string("\0=", 2), std::string("\0=", 2)},
      {"", ""},
  };
  DumpStyle sheet;
  sheet.spreadsheet = true;
  for (const auto& c : kCases) {
    WalkPiece p;
    p.has_event = true;
    p.time = 39512.5;
    p.order_time = p.time;
    p.text = c.text;
    std::string made;
    std::unique_ptr<DumpWriter> w =
        NewDumpWriter(DumpFormat::kCsv, &made, sheet);
    w->Write(p);
    const std::string want = ",0," + c.field + "\r\n";
    ASSERT_GE(made.size(), want.size());
    EXPECT_EQ(want, made.substr(made.size() - want.size())) << c.text;
  }
}

// The JSON writer escapes texts itself, as the JSON library would.
TEST(DumpWriterTest, JsonTextsAsTheLibraryWritesThem) {
  const std::string texts[] = {
      "",
      "plain",
      "Привет, мир",
      std::string("\0\x01\x07\b\t\n\x0B\f\r\x1F\x7F end", 16),
      "quote \" backslash \\ slash /",
      "\xF0\x9F\x98\x80 emoji, \xE2\x82\xAC euro",
      "bad \xFF byte",
      "cut \xD0",
      "overlong \xC0\xAF",
      "surrogate \xED\xA0\x80",
      "past the top \xF4\x90\x80\x80",
  };
  for (const std::string& text : texts) {
    WalkPiece p;
    p.has_event = true;
    p.time = 39512.5;
    p.order_time = p.time;
    p.text = text;
    std::string made;
    std::unique_ptr<DumpWriter> w = NewDumpWriter(DumpFormat::kJson, &made);
    w->Begin();
    w->Write(p);
    w->End();
    const std::string want =
        "\"text\":" +
        nlohmann::json(text).dump(-1, ' ', false,
                                  nlohmann::json::error_handler_t::replace) +
        "}\n]\n";
    ASSERT_GE(made.size(), want.size());
    EXPECT_EQ(want, made.substr(made.size() - want.size())) << text;
  }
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
