// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/event_io.h"

#include <cstring>
#include <memory>
#include <random>

#include "gtest/gtest.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::Record;

class EventIoTest : public ::testing::Test {
 protected:
  // Opens a file holding bytes.
  void Open(const std::string& bytes) {
    path_ = dir_.File("123");
    test::WriteFile(path_, bytes);
    ASSERT_TRUE(
        BufferedReader::OpenExisting(DefaultFileSystem(), path_, &file_).ok());
  }
  // The bytes the read delivered.
  int32_t Read(int64_t* start = nullptr) {
    last_ = ReadEvent(&file_, &event_, &text_);
    if (start) *start = last_.start;
    return last_.bytes;
  }

  test::TempDir dir_;
  std::string path_;
  BufferedReader file_;
  THistEvent event_;
  THistText text_;
  RecordRead last_;
};

TEST_F(EventIoTest, NewEventHasTheDocumentedBytes) {
  THistEvent e = NewEvent(1, 123456789, 39512.5, 2);
  const unsigned char kWant[37] = {
      0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x15, 0xCD, 0x5B, 0x07, 0x00,
      0x00, 0x00, 0x00, 0x10, 0x4B, 0xE3, 0x40, 0x0C, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04,
      0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};
  EXPECT_EQ(0, std::memcmp(&e, kWant, sizeof kWant));
}

TEST_F(EventIoTest, ReadsRecordsBackToBack) {
  Open(test::HistoryBytes({{1, 5, 100.0, 4, "ab"}, {1, 7, 101.0, 6, ""}}));
  EXPECT_EQ(39, Read());
  EXPECT_EQ(5, +event_.SenderUin);
  EXPECT_EQ(0, std::memcmp(text_.Bytes, "ab", 2));
  EXPECT_EQ(39, file_.Position());
  EXPECT_EQ(37, Read());  // TextLen 0 reads as the fixed part alone
  EXPECT_EQ(7, +event_.SenderUin);
  EXPECT_EQ(6, MsgTypeOf(event_));
  EXPECT_EQ(0, Read());  // end of file
}

TEST_F(EventIoTest, StepsOverBytesThatBeginNoRecord) {
  std::string good = test::RecordBytes({1, 9, 50.0, 4, "xyz"});
  // A Marker whose TextLen is out of range is no record start either.
  std::string bogus_len =
      test::Le32(-1) + std::string(29, '\0') + test::Le32(40000);
  std::string negative_len =
      test::Le32(-1) + std::string(29, '\0') + test::Le32(INT32_MIN);
  struct Case {
    const char* name;
    std::string before;
  } cases[] = {
      {"three stray bytes", "\x01\x02\x03"},
      {"TextLen above 32769", bogus_len},
      {"negative TextLen", negative_len},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.before + good);
    int64_t start = -1;
    EXPECT_EQ(40, Read(&start));
    EXPECT_EQ(static_cast<int64_t>(c.before.size()), start);
    EXPECT_EQ(9, +event_.SenderUin);
    EXPECT_EQ(0, Read());
    file_.Close();
  }
}

// ReadEvent as first written: one 37-byte window per byte stepped over.
int32_t ReadEventByteByByte(BufferedReader* file, THistEvent* event,
                            THistText* text, int64_t* record_start) {
  auto starts = [](const THistEvent& e) {
    return e.Marker == -1 && TextLenInRange(e.TextLen);
  };
  std::memset(event, 0, sizeof *event);
  int64_t start = file->Position();
  size_t n = file->Read(event, kEventHeadSize);
  while (!starts(*event) && !file->AtEnd() && file->status().ok()) {
    file->Seek(++start);
    std::memset(event, 0, sizeof *event);
    n = file->Read(event, kEventHeadSize);
  }
  *record_start = start;
  if (n < kEventHeadSize)
    return event->Marker == -1 ? static_cast<int32_t>(n) : 0;
  if (!starts(*event)) return 0;
  size_t m = event->TextLen > 0
                 ? file->Read(text->Bytes, static_cast<size_t>(event->TextLen))
                 : 0;
  return static_cast<int32_t>(n + m);
}

// Records with damage between them of the kinds that make a search stop and
// look: stray 0xFF bytes and runs of them, Markers whose TextLen is out of
// range, zeros, random bytes; sometimes a Marker or a record cut off by the
// end of the file.
std::string DamagedHistory(std::mt19937* rng, size_t records) {
  auto pick = [rng](uint32_t n) { return static_cast<uint32_t>((*rng)() % n); };
  std::string s;
  for (size_t i = 0; i < records; ++i) {
    switch (pick(6)) {
      case 0:
        s += std::string(1 + pick(300), '\xFF');
        break;
      case 1:
        s += test::Le32(-1) + std::string(29, 'x') +
             test::Le32(kMaxTextLen + 1 + pick(9));
        break;
      case 2:
        s += std::string(pick(3000), '\0');
        break;
      case 3:
        for (uint32_t k = pick(200); k > 0; --k)
          s += static_cast<char>(pick(2) ? 0xFF : pick(256));
        break;
      default:
        break;  // records back to back
    }
    std::string text(pick(4) == 0 ? pick(2000) : pick(60), 'q');
    for (char& c : text) c = static_cast<char>(pick(256));
    s += test::RecordBytes({1, static_cast<int32_t>(i), 100.0 + i, 4, text});
  }
  switch (pick(4)) {
    case 0:
      s += test::Le32(-1) + std::string(pick(33), '\xFF');
      break;
    case 1:
      s += test::RecordBytes({1, 1, 1.0, 6, "cut off"}).substr(0, 37 + pick(6));
      break;
    case 2:
      s += std::string(pick(40), '\xFF');
      break;
    default:
      break;
  }
  return s;
}

TEST_F(EventIoTest, SteppingOverDamageFindsWhatByteByByteStepsFind) {
  std::mt19937 rng(20260401);
  THistEvent want_event;
  std::unique_ptr<THistText> want_text(new THistText);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    // Large enough for windows to straddle the read buffer's ends.
    const std::string bytes = DamagedHistory(&rng, round % 4 == 0 ? 3 : 900);
    Open(bytes);
    BufferedReader ref;
    ASSERT_TRUE(
        BufferedReader::OpenExisting(DefaultFileSystem(), path_, &ref).ok());
    // From the start to the end, then from offsets anywhere in the file.
    for (int reads = 0; reads < 4000; ++reads) {
      if (reads >= 2000 || ref.AtEnd()) {
        const int64_t at = static_cast<int64_t>(rng() % (bytes.size() + 2));
        file_.Seek(at);
        ref.Seek(at);
      }
      int64_t got_start = -2, want_start = -3;
      const int32_t got = Read(&got_start);
      const int32_t want =
          ReadEventByteByByte(&ref, &want_event, want_text.get(), &want_start);
      ASSERT_EQ(want, got) << "read " << reads;
      ASSERT_EQ(want_start, got_start);
      ASSERT_EQ(0, std::memcmp(&want_event, &event_, sizeof event_));
      ASSERT_EQ(ref.Position(), file_.Position());
      if (got > static_cast<int32_t>(kEventHeadSize)) {
        ASSERT_EQ(0, std::memcmp(want_text->Bytes, text_.Bytes,
                                 got - kEventHeadSize));
      }
    }
    EXPECT_TRUE(file_.status().ok());
    file_.Close();
  }
}

TEST_F(EventIoTest, IncompleteRecordsAreNeverComplete) {
  std::string rec = test::RecordBytes({1, 9, 50.0, 4, "hello"});
  struct Case {
    const char* name;
    std::string bytes;
    int32_t want;
  } cases[] = {
      {"text cut short", rec.substr(0, 39), 39},
      {"fixed part cut short", rec.substr(0, 20), 20},
      {"trailing bytes without a record start",
       std::string("\x00\x01\x02\x03\x04", 5), 0},
      {"empty file", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.bytes);
    int32_t got = Read();
    EXPECT_EQ(c.want, got);
    EXPECT_FALSE(last_.complete());
    file_.Close();
  }
}

TEST_F(EventIoTest, WriteEventWritesHeadAndText) {
  path_ = dir_.File("out");
  BufferedWriter out;
  ASSERT_TRUE(BufferedWriter::Create(DefaultFileSystem(), path_, &out).ok());
  THistEvent e = NewEvent(3, 42, 39000.25, 4);
  std::memcpy(text_.Bytes, "wxyz", 4);
  WriteEvent(&out, e, text_);
  e.TextLen = 0;
  WriteEvent(&out, e, text_);
  e.TextLen = kMaxTextLen + 1;  // never writes past the buffer
  WriteEvent(&out, e, text_);
  ASSERT_TRUE(out.Close().ok());
  std::string want = test::RecordBytes({3, 42, 39000.25, 4, "wxyz"}) +
                     test::RecordBytes({3, 42, 39000.25, 4, ""});
  std::string got = test::ReadFile(path_);
  EXPECT_EQ(want, got.substr(0, want.size()));
  EXPECT_EQ(want.size() + 37, got.size());
}

TEST_F(EventIoTest, PlainReadTellsWholeFromCutShort) {
  std::string rec = test::RecordBytes({1, 9, 50.0, 4, "hello"});
  Open(rec + rec.substr(0, 40));
  EXPECT_EQ(RecordRead::kWhole, ReadEventPlain(&file_, &event_, nullptr).kind);
  EXPECT_EQ(RecordRead::kHead, ReadEventPlain(&file_, &event_, &text_).kind);
  EXPECT_EQ(RecordRead::kPartHead,
            ReadEventPlain(&file_, &event_, nullptr).kind);
}

}  // namespace
}  // namespace tovalmere
