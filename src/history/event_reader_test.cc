// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/event_reader.h"

#include <vector>

#include "gtest/gtest.h"
#include "history/history_files.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::Record;

// What the reader delivers, event or left-out stretch, in one list.
enum class Type { kEvent, kDamage, kTrailing, kCutShort };

// What a piece is, in brief, for comparing whole walks at once.
struct Brief {
  Type type;
  int64_t offset;
  int64_t length;
  int32_t sender;  // kEvent and whole-headed kCutShort; else 0
  // For kCutShort, just the bytes of the text that are still in the file.
  std::string text;
  bool operator==(const Brief& o) const {
    return type == o.type && offset == o.offset && length == o.length &&
           sender == o.sender && text == o.text;
  }
};

// gtest finds this by argument lookup and prints it when two walks differ.
std::ostream& operator<<(std::ostream& os, const Brief& b) {
  return os << "{type " << static_cast<int>(b.type) << ", offset " << b.offset
            << ", length " << b.length << ", sender " << b.sender << ", text '"
            << b.text << "'}";
}

// Appends to the same list that Walk appends events to, so the list shows the order in which the
// reader delivers both.
struct Collect : Reporter {
  void LeftOutBytes(const LeftOut& l) override {
    // A kind that is neither kDamage nor kTrailing counts as kCutShort.
    const Type type = l.kind == LeftOut::kDamage     ? Type::kDamage
                      : l.kind == LeftOut::kTrailing ? Type::kTrailing
                                                     : Type::kCutShort;
    // Without a whole fixed part there is no head. The text length must then not be worked out: 14
    // bytes less a head of 37 would wrap around as a size_t.
    const bool head = l.head != nullptr;
    // With a head, the text is what follows the fixed part: a stretch of 41 bytes leaves 41 - 37 =
    // 4 bytes of text.
    out->push_back({type, l.offset, l.length, head ? +l.head->SenderUin : 0,
                    head ? std::string(l.text, static_cast<size_t>(l.length) -
                                                   kEventHeadSize)
                         : std::string()});
  }
  // Not owned; must be set before the reader runs.
  std::vector<Brief>* out;
};

class EventReaderTest : public ::testing::Test {
 protected:
  // Every event and stretch of bytes, in file order; the events as
  // they are delivered, in *events.
  std::vector<Brief> Walk(const std::string& bytes,
                          std::vector<Event>* events = nullptr) {
    const std::string path = dir_.File("123");
    test::WriteFile(path, bytes);
    std::unique_ptr<BufferedReader> file;
    int32_t kind = 0;
    int64_t size = 0;
    // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // check of file below therefore has to stop the walk.
    EXPECT_TRUE(
        OpenHistoryForReading(DefaultFileSystem(), path, &file, &kind, &size)
            .ok());
    std::vector<Brief> out;
    if (!file) return out;
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), size);
    Collect collect;
    collect.out = &out;
    EventReader::Options options;
    // Makes no difference to tests whose events are all of type 4; the fitted times test depends
    // on it.
    options.fit_untimed = true;
    options.reporter = &collect;
    EventReader reader(file.get(), options);
    Event e;
    int64_t event_bytes = 0;
    // Next calls the reporter while it looks for an event, so a stretch is in the list before the
    // event that follows it. The check of offsets below relies on that.
    while (reader.Next(&e)) {
      out.push_back(
          {Type::kEvent, e.offset, e.length(), +e.head.SenderUin,
           std::string(e.text->Bytes, static_cast<size_t>(e.head.TextLen))});
      // Left-out bytes do not count here: with 5 damaged bytes between records of 39 and 40, the
      // sum is 79 while the file has 84.
      event_bytes += e.length();
      if (events) events->push_back(e);
    }
    // Damage is reported but is no error: the status stays ok for damaged and cut files too.
    EXPECT_TRUE(reader.status().ok());
    EXPECT_EQ(event_bytes, reader.event_bytes());
    // Events and left-out stretches cover the file, each byte once.
    int64_t at = 0;
    // Each piece must begin where the one before it ended. Pieces of 39, 5 and 40 bytes begin at
    // 0, 39 and 44 and end at 84, so a gap, an overlap or a wrong order fails here.
    for (const Brief& b : out) {
      EXPECT_EQ(at, b.offset);
      at += b.length;
    }
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), at);
    return out;
  }

  test::TempDir dir_;
};

// Bytes that begin no record are kDamage when a whole event follows them, and kTrailing when none
// does, even if a record cut short comes after them.
TEST_F(EventReaderTest, ReportsEventsDamageAndTheTail) {
  const std::string a = test::RecordBytes({1, 5, 100.0, 4, "ab"});   // 39 bytes
  const std::string b = test::RecordBytes({1, 7, 101.0, 4, "xyz"});  // 40 bytes
  // 47 bytes when whole, 37 of them the fixed part: the first 41 keep "0123", the first 40 only
  // "012".
  const std::string cut_text =
      test::RecordBytes({1, 9, 102.0, 4, "0123456789"});
  // Holds no four 0xFF bytes in a row, so no Marker can be found in it.
  const std::string no_marker(20, '\x01');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Brief> want;
  } cases[] = {
      {"clean",
       a + b,
       {{Type::kEvent, 0, 39, 5, "ab"}, {Type::kEvent, 39, 40, 7, "xyz"}}},
      {"damage between records",
       a + "\x01\x02\x03\x04\x05" + b,
       {{Type::kEvent, 0, 39, 5, "ab"},
        {Type::kDamage, 39, 5, 0, ""},
        {Type::kEvent, 44, 40, 7, "xyz"}}},
      {"text cut short",
       a + cut_text.substr(0, 37 + 4),
       {{Type::kEvent, 0, 39, 5, "ab"}, {Type::kCutShort, 39, 41, 9, "0123"}}},
      {"fixed part cut short",
       a + b.substr(0, 14),
       {{Type::kEvent, 0, 39, 5, "ab"}, {Type::kCutShort, 39, 14, 0, ""}}},
      {"damage to the end",
       a + no_marker,
       {{Type::kEvent, 0, 39, 5, "ab"}, {Type::kTrailing, 39, 20, 0, ""}}},
      // Within the last 37 bytes ReadEvent finds nothing; the tail still
      // shows as a record cut short.
      {"damage, then a fixed part cut short",
       a + "\x01\x02\x03" + b.substr(0, 20),
       {{Type::kEvent, 0, 39, 5, "ab"},
        {Type::kTrailing, 39, 3, 0, ""},
        {Type::kCutShort, 42, 20, 0, ""}}},
      {"long damage, then a fixed part cut short",
       a + std::string(50, '\x02') + b.substr(0, 8),
       {{Type::kEvent, 0, 39, 5, "ab"},
        {Type::kTrailing, 39, 50, 0, ""},
        {Type::kCutShort, 89, 8, 0, ""}}},
      {"damage, then a text cut short",
       a + no_marker + cut_text.substr(0, 40),
       {{Type::kEvent, 0, 39, 5, "ab"},
        {Type::kTrailing, 39, 20, 0, ""},
        {Type::kCutShort, 59, 40, 9, "012"}}},
      // A Marker with a TextLen out of range begins no record.
      {"bad TextLen",
       a + test::Le32(-1) + std::string(29, '\0') + test::Le32(40000) + b,
       {{Type::kEvent, 0, 39, 5, "ab"},
        {Type::kDamage, 39, 37, 0, ""},
        {Type::kEvent, 76, 40, 7, "xyz"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, Walk(c.bytes)) << c.name;
  }
}

// The middle event is stored at 40.125, far below its neighbours at 100 and 101, so it has to be
// moved to lie between them.
TEST_F(EventReaderTest, UntimedEventsCountWithTheirFittedTime) {
  std::vector<Event> events;
  Walk(test::HistoryBytes({{1, 5, 100.0, 4, ""},
                           {1, 5, 40.0 + 3 * kOneHour, 6, ""},
                           {1, 5, 101.0, 4, ""}}),
       &events);
  // ASSERT, since the lines below index the list.
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ(100.0, events[0].time);
  EXPECT_FALSE(events[0].fitted);
  // Only bounds are checked: 1437 whole hours lead from 40.125 to just about 100, where rounding
  // may decide whether one more hour is added.
  const double fitted = events[1].time;
  EXPECT_TRUE(events[1].fitted);
  EXPECT_GE(fitted, 100.0);
  EXPECT_LE(fitted, 101.0);
  EXPECT_EQ(40.0 + 3 * kOneHour, +events[1].head.Time);  // stored time kept
  EXPECT_EQ(101.0, events[2].time);
}

// The kind is the file's first four bytes as a little-endian number, or 0 when there are fewer
// than four. Opening succeeds for an empty file and for a kind such as 12345 as well.
TEST_F(EventReaderTest, OpensReadOnlyFilesAndTellsTheKind) {
  struct Case {
    std::string bytes;
    int32_t kind;
  } cases[] = {
      {test::RecordBytes({1, 5, 100.0, 4, ""}), -1},
      {test::Le32(-3) + "protected", -3},
      {"\xFF\xFF", 0},
      {"", 0},
      {test::Le32(12345), 12345},
  };
  // Gives each case a file of its own, as one made read-only could not be written again for the
  // next.
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir_.File("f" + std::to_string(n++));
    test::WriteFile(path, c.bytes);
    test::MakeReadOnly(path);
    std::unique_ptr<BufferedReader> file;
    // 99 and -1 are values no case expects, so a call that leaves either one unset fails the
    // checks below.
    int32_t kind = 99;
    int64_t size = -1;
    ASSERT_TRUE(
        OpenHistoryForReading(DefaultFileSystem(), path, &file, &kind, &size)
            .ok())
        << path;
    EXPECT_EQ(c.kind, kind);
    EXPECT_EQ(static_cast<int64_t>(c.bytes.size()), size);
    // Although the kind has been taken from the first bytes, reading must start at 0: in a file of
    // kind -1 those bytes are the Marker of the first record.
    EXPECT_EQ(0, file->Position());
  }
  std::unique_ptr<BufferedReader> file;
  int32_t kind;
  int64_t size;
  // kind and size are left without a value and not looked at, because this call has to fail.
  EXPECT_TRUE(OpenHistoryForReading(DefaultFileSystem(), dir_.File("missing"),
                                    &file, &kind, &size)
                  .IsNotFound());
  EXPECT_EQ(nullptr, file);
}

}  // namespace
}  // namespace tovalmere
