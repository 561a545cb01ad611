// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/jimm_to_quarn.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "exports/outcomes.h"
#include "gtest/gtest.h"
#include "history/scramble.h"
#include "jimm/encode_day_number.h"
#include "testing/fault_file_system.h"
#include "testing/host_calls.h"
#include "testing/jimm_golden_test_data.h"
#include "testing/jimm_test_util.h"
#include "testing/status_assert.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::JimmRecord;
using test::Record;

constexpr int32_t kOwner = 424242;
constexpr double kShift = 0.00005787;

JimmRecord Rec(uint8_t direction, const std::string& message,
               const std::string& date) {
  JimmRecord r;
  r.direction = direction;
  r.message = message;
  r.date = date;
  return r;
}

// The record a converted event must become: plain text scrambled under the
// sender.
Record Event(int32_t sender, double time, std::string plain) {
  ScrambleText(&plain[0], plain.size(), sender);
  Record r;
  r.sender = sender;
  r.time = time;
  r.text = plain;
  return r;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char b[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, "\\x%02X", static_cast<unsigned char>(bytes[i]));
    out += b;
    if (i % 16 == 15) out += "\n";
  }
  return out;
}

class JimmToQuarnTest : public ::testing::Test {
 protected:
  void PutJimm(const std::string& name, const std::string& contact_text,
               const std::vector<JimmRecord>& records) {
    test::WriteFile(dir_.File(name),
                    test::JimmFileBytes(contact_text, test::Numbered(records)));
  }
  std::string Convert(int codepage = 1252) {
    return test::HostJimm(DefaultFileSystem(), kOwner, dir_.path(), codepage);
  }
  std::string History(const std::string& name) {
    return test::ReadFile(dir_.File(name));
  }

  test::TempDir dir_;
};

TEST_F(JimmToQuarnTest, FolderWithoutJimmFiles) {
  test::WriteFile(dir_.File("123"), test::HistoryBytes({Event(1, 2, "x")}));
  test::WriteFile(dir_.File("notjimm"), "\x85\x02 not this way round");
  test::WriteFile(dir_.File("short"), "\x02");
  // A name that begins with a dot is skipped whatever it holds.
  test::WriteFile(dir_.File(".jimm__55"),
                  test::JimmFileBytes("55", {Rec(0, "a", "")}));
  dir_.SubDir("jimm__66");
  const std::vector<std::string> before = dir_.Names();
  const std::string report = Convert();
  EXPECT_EQ("Not found Jimm files\r\n", report);
  EXPECT_EQ(22u, report.size());
  EXPECT_EQ(before, dir_.Names());
  EXPECT_EQ("Not found Jimm files\r\n",
            test::HostJimm(DefaultFileSystem(), kOwner,
                           dir_.File("missing") + test::Sep()));
}

TEST_F(JimmToQuarnTest, OneLinePerFileInListingOrder) {
  PutJimm("abcdef123", "123", {Rec(0, "hi", "05.03.2008 14:30")});
  // Holds "45" but not its contact number text "456".
  PutJimm("abcdef456", "45", {Rec(0, "hi", "05.03.2008 14:30")});
  EXPECT_EQ(
      "Find files: 2\r\n"
      "abcdef123 - convert in 123\r\n"
      "File abcdef456 have wrong format\r\n",
      Convert());
  EXPECT_TRUE(test::FileExists(dir_.File("123")));
  EXPECT_FALSE(test::FileExists(dir_.File("456")));
  EXPECT_FALSE(test::FileExists(dir_.File("123.tmp")));
}

TEST_F(JimmToQuarnTest, AnObserverHearsOfEveryFileAsItIsDone) {
  struct Heard : JimmObserver {
    void OnFile(const JimmFileOutcome& file, size_t done,
                size_t total) override {
      lines.push_back(JimmLine(file) + " " + std::to_string(done) + "/" +
                      std::to_string(total));
    }
    std::vector<std::string> lines;
  } heard;
  PutJimm("abcdef123", "123", {Rec(0, "hi", "05.03.2008 14:30")});
  PutJimm("abcdef456", "45", {Rec(0, "hi", "05.03.2008 14:30")});
  JimmResult result;
  ASSERT_OK(ConvertJimmFolder(DefaultFileSystem(), kOwner, dir_.path(), 1252,
                              &result, &heard));
  EXPECT_EQ(Convert(), JimmReport(result));
  EXPECT_EQ((std::vector<std::string>{"abcdef123 - convert in 123 1/2",
                                      "File abcdef456 have wrong format 2/2"}),
            heard.lines);
}

TEST_F(JimmToQuarnTest, NamesOfSixCharactersOrFewerHaveNoContactNumber) {
  PutJimm("abc", "abc", {Rec(0, "hi", "")});
  PutJimm("jimm12", "jimm12", {Rec(0, "hi", "")});
  const std::vector<std::string> before = dir_.Names();
  EXPECT_EQ(
      "Find files: 2\r\n"
      "File abc have wrong format\r\n"
      "File jimm12 have wrong format\r\n",
      Convert());
  EXPECT_EQ(before, dir_.Names());
}

TEST_F(JimmToQuarnTest, EventsBecomeRecords) {
  const std::string date = "05.03.2008 14:30:15";
  const double t = EncodeDayNumber(2008, 3, 5, 14, 30, 15);
  PutJimm("jimm__777", "777",
          {
              Rec(1, "mine", date),
              Rec(0, "yours", date),  // same second: moved on
              Rec(2, "third", date),  // one date text never goes back
              Rec(0, "16", "05.03.2008 14:31"),
              Rec(1, "18", "05.03.2008 14:32:4"),      // too short for a second
              Rec(0, "19", "05.03.2008 14:33:45 +1"),  // only 18 and 19 count
              Rec(0, "\xC3(", "06.03.2008 08:00"),     // not UTF-8: no text
              Rec(1,
                  "Gr\xC3\xBC\xC3\x9F"
                  "e",
                  "06.03.2008 08:00:00"),
              Rec(7, "", "x"),
          });
  EXPECT_EQ("Find files: 1\r\njimm__777 - convert in 777\r\n", Convert());
  const double t8 = EncodeDayNumber(2008, 3, 6, 8, 0, 0);
  const std::string want = test::HistoryBytes({
      Event(kOwner, t, "mine"),
      Event(777, t + kShift, "yours"),
      Event(777, t + kShift, "third"),
      Event(777, EncodeDayNumber(2008, 3, 5, 14, 31, 0), "16"),
      Event(kOwner, EncodeDayNumber(2008, 3, 5, 14, 32, 0), "18"),
      Event(777, EncodeDayNumber(2008, 3, 5, 14, 33, 45), "19"),
      Event(777, t8, ""),
      Event(kOwner, t8 + kShift,
            "Gr\xFC\xDF"
            "e"),
      Event(777, EncodeDayNumber(0, 0, 0, 0, 0, 0), ""),
  });
  EXPECT_EQ(Hex(want), Hex(History("777")));
}

TEST_F(JimmToQuarnTest, SameSecondComparesWholeSeconds) {
  // 14:30:15 and 14:30:20 lie 5 seconds apart; the second event is not
  // moved, and is not the moved first one's second either.
  const double t = EncodeDayNumber(2008, 3, 5, 14, 30, 15);
  const double later = EncodeDayNumber(2008, 3, 5, 14, 30, 20);
  PutJimm(
      "jimm__777", "777",
      {Rec(0, "a", "05.03.2008 14:30:15"), Rec(0, "b", "05.03.2008 14:30:15"),
       Rec(0, "c", "05.03.2008 14:30:20"), Rec(0, "d", "05.03.2008 14:30:20")});
  Convert();
  const std::string want = test::HistoryBytes(
      {Event(777, t, "a"), Event(777, t + kShift, "b"), Event(777, later, "c"),
       Event(777, later + kShift, "d")});
  // t + shift is 4.999968 seconds on: in the second before 14:30:20.
  ASSERT_NE(static_cast<int64_t>((t + kShift) * 86400),
            static_cast<int64_t>(later * 86400));
  EXPECT_EQ(Hex(want), Hex(History("777")));
}

TEST_F(JimmToQuarnTest, TextsGoIntoTheCodePage) {
  const std::string privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  PutJimm("jimm__777", "777", {Rec(0, privet, "")});
  Convert(1251);
  EXPECT_EQ(
      Hex(test::HistoryBytes({Event(777, 0, "\xCF\xF0\xE8\xE2\xE5\xF2")})),
      Hex(History("777")));
  Convert(1252);
  EXPECT_EQ(Hex(test::HistoryBytes({Event(777, 0, "??????")})),
            Hex(History("777")));
}

TEST_F(JimmToQuarnTest, LongTextsAreCut) {
  PutJimm("jimm__777", "777", {Rec(1, std::string(40000, 'a'), "")});
  Convert();
  EXPECT_EQ(
      Hex(test::HistoryBytes({Event(kOwner, 0, std::string(32769, 'a'))})),
      Hex(History("777")));
}

TEST_F(JimmToQuarnTest, ContactNumberIsTheLeadingDigits) {
  PutJimm("jimm__123x", "123x", {Rec(0, "in", ""), Rec(1, "out", "")});
  EXPECT_EQ("Find files: 1\r\njimm__123x - convert in 123x\r\n", Convert());
  EXPECT_EQ(Hex(test::HistoryBytes(
                {Event(123, 0, "in"), Event(kOwner, kShift, "out")})),
            Hex(History("123x")));
}

TEST_F(JimmToQuarnTest, LaterFileOfTheSameContactWins) {
  PutJimm("aaaaaa123", "123", {Rec(0, "first", "")});
  PutJimm("bbbbbb123", "123", {Rec(0, "second", "")});
  EXPECT_EQ(
      "Find files: 2\r\n"
      "aaaaaa123 - convert in 123\r\n"
      "bbbbbb123 - convert in 123\r\n",
      Convert());
  EXPECT_EQ(Hex(test::HistoryBytes({Event(123, 0, "second")})),
            Hex(History("123")));
}

TEST_F(JimmToQuarnTest, FileWithoutEventsGivesAnEmptyHistory) {
  test::WriteFile(dir_.File("jimm__55"), test::JimmHead("55"));
  test::WriteFile(dir_.File("55"), "old history");
  // Its only record is numbered 2.
  std::string bytes = test::JimmFileBytes("66", {Rec(0, "two", "")});
  bytes[56] = 2;
  test::WriteFile(dir_.File("jimm__66"), bytes);
  EXPECT_EQ(
      "Find files: 2\r\n"
      "jimm__55 - convert in 55\r\n"
      "jimm__66 - convert in 66\r\n",
      Convert());
  EXPECT_EQ("", History("55"));
  EXPECT_EQ("", History("66"));
}

TEST_F(JimmToQuarnTest, HistoryThatCannotBeWrittenStaysAsItWas) {
  PutJimm("jimm__123", "123", {Rec(0, "new", "")});
  const std::string report_failed =
      "Find files: 1\r\njimm__123 - cannot write 123\r\n";
  test::FaultFileSystem fs(DefaultFileSystem());
  for (test::Step step : {test::Step::kCreate, test::Step::kWrite,
                          test::Step::kSync, test::Step::kReplace}) {
    SCOPED_TRACE(test::StepName(step));
    test::WriteFile(dir_.File("123"), "old history");
    fs.FailAt(step, 1);
    EXPECT_EQ(report_failed, test::HostJimm(&fs, kOwner, dir_.path(), 1252));
    EXPECT_TRUE(fs.fired());
    EXPECT_EQ("old history", History("123"));
    EXPECT_FALSE(test::FileExists(dir_.File("123.tmp")));
  }
  // A folder in the history's place.
  test::TempDir other;
  test::WriteFile(other.File("jimm__123"),
                  test::JimmFileBytes("123", {Rec(0, "new", "")}));
  other.SubDir("123");
  EXPECT_EQ(report_failed,
            test::HostJimm(DefaultFileSystem(), kOwner, other.path(), 1252));
}

TEST_F(JimmToQuarnTest, ReadOnlyHistoryIsNotReplaced) {
  if (test::ReadOnlyIsIgnoredByHost(dir_)) {
    GTEST_SKIP() << "this host lets read-only files be written";
  }
  PutJimm("jimm__123", "123", {Rec(0, "new", "")});
  test::WriteFile(dir_.File("123"), "old history");
  test::MakeReadOnly(dir_.File("123"));
  EXPECT_EQ("Find files: 1\r\njimm__123 - cannot write 123\r\n", Convert());
  test::MakeWritable(dir_.File("123"));
  EXPECT_EQ("old history", History("123"));
  EXPECT_FALSE(test::FileExists(dir_.File("123.tmp")));
}

TEST_F(JimmToQuarnTest, JimmFileThatCannotBeReadWritesNothing) {
  std::vector<JimmRecord> records;
  for (int i = 0; i < 30; ++i)
    records.push_back(Rec(0, std::string(5000, 'q'), ""));
  PutJimm("jimm__123", "123", records);
  const std::string history = dir_.File("123");
  test::FaultFileSystem fs(DefaultFileSystem());
  EXPECT_EQ("Find files: 1\r\njimm__123 - convert in 123\r\n",
            test::HostJimm(&fs, kOwner, dir_.path(), 1252));
  const int reads = fs.steps(test::Step::kRead);
  ASSERT_GT(reads, 3);  // the scan's two bytes, then the file in several reads
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE(n);
    std::remove(history.c_str());
    fs.FailAt(test::Step::kRead, n);
    // The first read is the scan's: the file is then no Jimm file at all.
    EXPECT_EQ(n == 1 ? "Not found Jimm files\r\n"
                     : "Find files: 1\r\nFile jimm__123 have wrong format\r\n",
              test::HostJimm(&fs, kOwner, dir_.path(), 1252));
    EXPECT_EQ(std::vector<std::string>{"jimm__123"}, dir_.Names());
  }
  // Nor when it can no longer be opened when its turn comes.
  fs.FailAt(test::Step::kOpen, 2);
  EXPECT_EQ("Find files: 1\r\nFile jimm__123 have wrong format\r\n",
            test::HostJimm(&fs, kOwner, dir_.path(), 1252));
  EXPECT_EQ(std::vector<std::string>{"jimm__123"}, dir_.Names());
}

// Every name in folder with its bytes (a folder's as "-").
std::vector<std::string> Contents(const test::TempDir& dir) {
  std::vector<std::string> out;
  for (const std::string& name : dir.Names()) {
    std::string bytes;
    out.push_back(name + ": " +
                  (test::ReadBytes(dir.File(name), &bytes) ? Hex(bytes) : "-"));
  }
  return out;
}

// Files read ahead on other threads (the platform's file system) must come
// out as when they are read one at a time at their turn (a file system that
// counts its steps): the same report, histories, backups and failures, on a
// folder of every kind of file, among them ones named as an earlier file's
// history will be.
TEST(JimmReadAheadTest, SameAsOneFileAtATime) {
  auto fill = [](const test::TempDir& dir) {
    for (int f = 0; f < 40; ++f) {
      const std::string contact = std::to_string(700 + f);
      std::vector<JimmRecord> records;
      for (int e = 0; e < 50 + 97 * (f % 5); ++e) {
        records.push_back(
            Rec(e % 2,
                "\xD0\x9F\xD1\x80\xD0\xB8 " + std::string(e % 37, 'a' + f % 26),
                "05.03.2008 14:" + std::to_string(10 + e % 50)));
      }
      // Wrong format: the contact number text is not in the file.
      const std::string held = f % 9 == 4 ? "999" : contact;
      test::WriteFile(dir.File("jimm__" + contact),
                      test::JimmFileBytes(held, test::Numbered(records)));
      if (f % 7 == 3) test::WriteFile(dir.File(contact), "old history");
      if (f % 10 == 6) dir.SubDir(contact);  // cannot be written
    }
    // Two files of one contact: the later one wins.
    test::WriteFile(dir.File("jimm_a710"),
                    test::JimmFileBytes("710", {Rec(0, "early", "")}));
    // "0000009990001" becomes the history "9990001", which is a Jimm file
    // listed after it, and the history's backup once that is in place;
    // "9990001.bak1x" begins like the backup's name too.
    test::WriteFile(dir.File("0000009990001"),
                    test::JimmFileBytes("9990001", {Rec(0, "first", "")}));
    test::WriteFile(dir.File("9990001"),
                    test::JimmFileBytes("1", {Rec(1, "second", "")}));
    test::WriteFile(dir.File("9990001.bak1x"),
                    test::JimmFileBytes("1x", {Rec(1, "third", "")}));
  };
  test::TempDir ahead_dir, serial_dir;
  fill(ahead_dir);
  fill(serial_dir);
  ASSERT_TRUE(DefaultFileSystem()->ThreadSafe());
  const std::string ahead =
      test::HostJimm(DefaultFileSystem(), kOwner, ahead_dir.path(), 1251);
  test::FaultFileSystem one_at_a_time(DefaultFileSystem());
  ASSERT_FALSE(one_at_a_time.ThreadSafe());
  const std::string serial =
      test::HostJimm(&one_at_a_time, kOwner, serial_dir.path(), 1251);
  EXPECT_EQ(serial, ahead);
  EXPECT_NE(std::string::npos, serial.find("File jimm__704 have wrong format"));
  EXPECT_NE(std::string::npos, serial.find("jimm__706 - cannot write 706"));
  EXPECT_EQ(Contents(serial_dir), Contents(ahead_dir));
  EXPECT_EQ("old history", test::ReadFile(ahead_dir.File("703.bak")));
}

// Every build must write these very bytes: the Windows suite runs this test
// too, and the DLL's host check compares its own output with them.
TEST_F(JimmToQuarnTest, GoldenFolder) {
  for (const GoldenFile& f : kGoldenJimmFiles) {
    test::WriteFile(dir_.File(f.name), std::string(f.bytes, f.size));
  }
  EXPECT_EQ(kGoldenReport,
            test::HostJimm(DefaultFileSystem(), TOVALMERE_GOLDEN_OWNER,
                           dir_.path(), 1252));
  for (const GoldenFile& f : kGoldenHistories) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(Hex(std::string(f.bytes, f.size)), Hex(History(f.name)));
  }
  std::vector<std::string> names;
  for (const GoldenFile& f : kGoldenJimmFiles) names.push_back(f.name);
  for (const GoldenFile& f : kGoldenHistories) names.push_back(f.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, dir_.Names());
}

}  // namespace
}  // namespace tovalmere
