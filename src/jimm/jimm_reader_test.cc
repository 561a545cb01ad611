// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/jimm_reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/fault_file_system.h"
#include "testing/jimm_test_util.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::JimmRecord;

// Each case writes its bytes to a real file and reads them back through BufferedReader, so the
// reader is tested with actual file reads. Put makes the file, Events and Holds open it and run
// one reader call, and Messages reduces what Events returns to the texts that most record tests
// compare.
class JimmReaderTest : public ::testing::Test {
 protected:
  // The counter goes up before it is used, so each call gets a path of its own and the cases of a
  // loop do not overwrite each other's file.
  std::string Put(const std::string& bytes) {
    const std::string path = dir_.File("jimm" + std::to_string(++files_));
    test::WriteFile(path, bytes);
    return path;
  }

  std::vector<TJimmEvent> Events(const std::string& bytes) {
    BufferedReader file;
    // EXPECT and not ASSERT: the fatal form returns without a value, which only a void function
    // allows. The same holds in Holds.
    EXPECT_TRUE(
        BufferedReader::OpenExisting(DefaultFileSystem(), Put(bytes), &file)
            .ok());
    std::vector<TJimmEvent> events = ReadJimmEvents(&file);
    // A failed read ends the events just as the end of the file does. Without this check a short
    // list could pass for a short file.
    EXPECT_TRUE(file.status().ok());
    return events;
  }

  bool Holds(const std::string& bytes, const std::string& text) {
    BufferedReader file;
    EXPECT_TRUE(
        BufferedReader::OpenExisting(DefaultFileSystem(), Put(bytes), &file)
            .ok());
    // False can mean that the text is absent or that reading broke off; the status check after it
    // tells the two apart.
    const bool found = HasContactNumber(&file, text);
    EXPECT_TRUE(file.status().ok());
    return found;
  }

  // The records' message texts, in the order read.
  std::vector<std::string> Messages(const std::string& bytes) {
    std::vector<std::string> texts;
    for (const TJimmEvent& e : Events(bytes)) texts.push_back(e.MessageText);
    return texts;
  }

  test::TempDir dir_;
  int files_ = 0;
};

using Texts = std::vector<std::string>;

// Read the other way round, the two words would come out as 0x0500 (1280) and 0x01FF (511), so
// either check catches swapped bytes.
TEST(BigEndianWordTest, FirstByteIsHigh) {
  const unsigned char five[] = {0x00, 0x05};
  const unsigned char big[] = {0xFF, 0x01};
  EXPECT_EQ(5, BigEndianWord(five));
  EXPECT_EQ(0xFF01, BigEndianWord(big));
}

TEST_F(JimmReaderTest, SignatureIsTheFirstTwoBytes) {
  // The length is given for the case with a zero byte because a plain literal would end at that
  // byte and leave a one-byte file.
  const struct {
    std::string bytes;
    bool jimm;
  } kCases[] = {
      {"\x02\x85", true},       {test::JimmHead("123"), true},
      {"\x85\x02 rest", false}, {std::string("\x02\x00", 2), false},
      {"\x02", false},          {"", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(c.jimm, IsJimmFile(DefaultFileSystem(), Put(c.bytes)));
  }
  // A path that cannot be read as a file gives false, not an error. ConvertJimmFolder relies on
  // this when it passes the entries of a folder listing to IsJimmFile.
  EXPECT_FALSE(IsJimmFile(DefaultFileSystem(), dir_.File("missing")));
  EXPECT_FALSE(IsJimmFile(DefaultFileSystem(), dir_.SubDir("folder")));
}

TEST_F(JimmReaderTest, ReadOnlyFileIsNoJimmFile) {
  if (test::ReadOnlyIsIgnoredByHost(dir_)) {
    GTEST_SKIP() << "this host lets read-only files be opened for writing";
  }
  const std::string path = Put("\x02\x85");
  test::MakeReadOnly(path);
  // The signature is right here, so only the read-only mode can make the answer false.
  EXPECT_FALSE(IsJimmFile(DefaultFileSystem(), path));
}

TEST_F(JimmReaderTest, ContactNumberCountsFromOffset30On) {
  // The head is one byte short of offset 30, so the first character appended lands at 29 and the
  // second at 30. That is why "123" behind it is missed and "1123" is found.
  const std::string head = "\x02\x85" + std::string(27, '.');       // 29 bytes
  EXPECT_FALSE(Holds(head + "123" + std::string(40, '.'), "123"));  // at 29
  EXPECT_TRUE(Holds(head + "1123" + std::string(40, '.'), "123"));  // at 30
  EXPECT_TRUE(
      Holds(head + "." + std::string(100, 'x') + "123", "123"));  // at the end
  EXPECT_FALSE(
      Holds(head + "." + std::string(100, 'x') + "12", "123"));  // cut off
  // The only match starts at 29. One more byte in front, as in the next check, moves it to 30,
  // where the file's last byte is enough.
  EXPECT_FALSE(Holds(head + "1", "1"));                          // 30 bytes
  EXPECT_TRUE(Holds(head + ".1", "1"));
  EXPECT_FALSE(Holds(head + ".12", "21"));
  EXPECT_FALSE(Holds(head + ".123", ""));
  // Found also where it straddles the end of a buffer's worth of bytes.
  std::string far = head + std::string(BufferedReader::kBufferSize, 'x');
  // The number starts two bytes before offset 30 + kBufferSize. A search that reads kBufferSize
  // bytes at a time from offset 30 sees "98" at the end of one read and "765" at the start of the
  // next.
  far.insert(30 + BufferedReader::kBufferSize - 2, "98765");
  EXPECT_TRUE(Holds(far, "98765"));
  // Four of the five digits match across the boundary, so a search that lost count there would
  // wrongly succeed.
  EXPECT_FALSE(Holds(far, "98766"));
}

TEST_F(JimmReaderTest, ReadsTheFieldsOfEachRecord) {
  JimmRecord a;
  a.direction = 1;
  a.first = "owner nick";
  a.message = "hi";
  a.date = "05.03.2008 14:30";
  JimmRecord b;
  b.direction = 2;
  b.first = "";
  b.message = "";
  b.date = "";
  JimmRecord c;
  // 300 is 0x012C, stored as 01 2C. Read the other way round it would be 0x2C01, or 11265, more
  // than the file holds, and the record would be dropped.
  c.message = std::string(300, 'm');  // counts above 255 are big-endian
  const std::vector<TJimmEvent> events =
      Events(test::JimmFileBytes("123", test::Numbered({a, b, c})));
  // Fatal, because the checks below index the first three events.
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ(1, events[0].Direction);
  EXPECT_EQ("hi", events[0].MessageText);
  EXPECT_EQ("05.03.2008 14:30", events[0].DateText);
  EXPECT_EQ(2, events[1].Direction);
  EXPECT_EQ("", events[1].MessageText);
  EXPECT_EQ("", events[1].DateText);
  // Only the message of this record was set, so the direction and date expected here are
  // JimmRecord's defaults.
  EXPECT_EQ(0, events[2].Direction);
  EXPECT_EQ(std::string(300, 'm'), events[2].MessageText);
  EXPECT_EQ("05.03.2008 14:30:15", events[2].DateText);
}

TEST_F(JimmReaderTest, RecordNumbersAreSearchedFor) {
  JimmRecord r1, r2, r3, r4;
  r1.number = 1;
  r1.message = "one";
  r2.number = 2;
  r2.message = "two";
  r3.number = 3;
  r3.message = "three";
  r4.number = 4;
  r4.message = "four";
  const std::string head = test::JimmHead("123");
  const std::string gap(8, '\0');
  const auto rec = [](const JimmRecord& r) { return test::JimmRecordBytes(r); };
  // The reader looks for number 1 from offset 56, skips eight bytes behind each record, then looks
  // for the next number, and stops when it is not found. With no gap, the skip swallows record 2's
  // number, direction, first count and one text byte, so 2 is not found and record 3 is not tried.
  const struct {
    const char* what;
    std::string bytes;
    Texts messages;
  } kCases[] = {
      {"record 1 behind extra bytes", head + "junk" + rec(r1) + gap, {"one"}},
      {"extra bytes between records",
       head + rec(r1) + gap + "\x07junk" + rec(r2) + gap,
       {"one", "two"}},
      // The eight bytes behind a record are skipped whatever they hold.
      {"no gap", head + rec(r1) + rec(r2) + rec(r3), {"one"}},
      {"records 1, 2, 4",
       head + rec(r1) + gap + rec(r2) + gap + rec(r4) + gap,
       {"one", "two"}},
      {"no record 1", head + rec(r2) + gap + rec(r3) + gap, {}},
      {"record numbers are little-endian",
       head + std::string("\0\0\0\x01", 4) + rec(r1).substr(4),
       {}},
      {"ends at offset 56", head, {}},
      {"ends before offset 56", head.substr(0, 40), {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.messages, Messages(c.bytes));
  }
}

// Reading past gaps: the next record found goes on, and stray bytes that
// hold a higher number are not taken for one.
TEST_F(JimmReaderTest, PastGapsTheNextRecordFoundIsRead) {
  const auto rec = [](int32_t number, const std::string& message,
                      const std::string& date = "05.03.2008 14:30") {
    JimmRecord r;
    r.number = number;
    r.message = message;
    r.date = date;
    return test::JimmRecordBytes(r);
  };
  const std::string head = test::JimmHead("123");
  const std::string gap(8, '\0');
  const struct {
    const char* what;
    std::string bytes;
    Texts messages;
    // missing counts the numbers passed over and past_gap the records read from the first gap on.
    // For records 1, 3 and 9, the numbers 2 and 4 to 8 are missing, which makes 6, and two records
    // lie past a gap. Both stay 0 when no record behind the gap is accepted.
    size_t missing, past_gap;
  } kCases[] = {
      {"no gap",
       head + rec(1, "a") + gap + rec(2, "b") + gap,
       {"a", "b"},
       0,
       0},
      {"records 1, 2, 4, 5, 6",
       head + rec(1, "a") + gap + rec(2, "b") + gap + rec(4, "d") + gap +
           rec(5, "e") + gap + rec(6, "f") + gap,
       {"a", "b", "d", "e", "f"},
       1,
       3},
      {"no record 1",
       head + rec(3, "c") + gap + rec(4, "d") + gap,
       {"c", "d"},
       2,
       2},
      {"two gaps",
       head + rec(1, "a") + gap + rec(3, "c") + gap + rec(9, "i") + gap,
       {"a", "c", "i"},
       6,
       2},
      // The bytes 05 00 00 00 before record 3 begin no record: what follows
      // them is no date text.
      {"a higher number in stray bytes",
       head + rec(1, "a") + gap + std::string("\x05\0\0\0\x01junk", 9) +
           rec(3, "c") + gap,
       {"a", "c"},
       1,
       1},
      {"a record whose date is no date text is not taken",
       head + rec(1, "a") + gap + rec(3, "c", "soon") + gap,
       {"a"},
       0,
       0},
      {"a record cut short behind a gap is dropped",
       head + rec(1, "a") + gap + rec(3, "c").substr(0, 12),
       {"a"},
       0,
       0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    BufferedReader file;
    ASSERT_TRUE(
        BufferedReader::OpenExisting(DefaultFileSystem(), Put(c.bytes), &file)
            .ok());
    Texts messages;
    JimmGaps gaps;
    // With true, a missing number does not end the reading as it does in Events. A candidate
    // behind a gap must carry a date text to be accepted, which keeps stray bytes out.
    ReadJimmEvents(&file, true, &gaps, [&](const TJimmEvent& e) {
      messages.push_back(e.MessageText);
    });
    EXPECT_TRUE(file.status().ok());
    EXPECT_EQ(c.messages, messages);
    EXPECT_EQ(c.missing, gaps.missing);
    EXPECT_EQ(c.past_gap, gaps.past_gap);
  }
}

TEST_F(JimmReaderTest, ShortTailAfterTheLastRecordIsNotSkipped) {
  JimmRecord r1, r2;
  r1.message = "one";
  r2.number = 2;
  r2.message = "two";
  const std::string head = test::JimmHead("123");
  // The sizes lie below, at and above the eight bytes that may be skipped. Zero bytes hold no
  // number 2, so the reading ends after record 1 for each of them.
  for (size_t tail : {0, 1, 4, 7, 8, 9, 20}) {
    SCOPED_TRACE(tail);
    EXPECT_EQ(Texts{"one"}, Messages(head + test::JimmRecordBytes(r1) +
                                     std::string(tail, '\0')));
  }
  // Eight bytes or fewer are not skipped, so a record number in them is found:
  // here the record behind it is then cut short by the end of the file.
  EXPECT_EQ(Texts{"one"}, Messages(head + test::JimmRecordBytes(r1) +
                                   std::string("\x02\0\0\0\x01", 5)));
  // More than eight are skipped, number and all.
  EXPECT_EQ(Texts{"one"}, Messages(head + test::JimmRecordBytes(r1) +
                                   std::string("\x02\0\0\0\0\0\0\0\0", 9) +
                                   test::JimmRecordBytes(r2).substr(4)));
  // The eight zero bytes and the record together are more than eight, so the gap is skipped and
  // the search meets record 2's number at once.
  EXPECT_EQ(Texts({"one", "two"}),
            Messages(head + test::JimmRecordBytes(r1) + std::string(8, '\0') +
                     test::JimmRecordBytes(r2)));
}

TEST_F(JimmReaderTest, RecordCutShortByTheEndIsDropped) {
  JimmRecord r1, r2;
  r1.message = "one";
  r2.number = 2;
  r2.first = "nick";
  r2.message = "second";
  r2.date = "05.03.2008 14:31";
  const std::string whole =
      test::JimmFileBytes("123", {r1}) + test::JimmRecordBytes(r2);
  // The offset of record 2's number, counted back from the end so that it does not depend on the
  // size of what stands before it.
  const size_t start = whole.size() - test::JimmRecordBytes(r2).size();
  EXPECT_EQ(Texts({"one", "second"}), Messages(whole));
  // Cut anywhere from record 2's number to its last date byte.
  for (size_t keep = 0; keep < whole.size() - start; ++keep) {
    SCOPED_TRACE(keep);
    EXPECT_EQ(Texts{"one"}, Messages(whole.substr(0, start + keep)));
  }
  // A count larger than what is left.
  JimmRecord huge;
  huge.message = "short";
  std::string bytes = test::JimmFileBytes("123", {huge});
  // Past the 56-byte head come the number (4), direction (1), first count (2) and the default
  // first text (4). The count 00 05 becomes 7F 05, or 32517, far more than the bytes left.
  bytes[56 + 4 + 1 + 2 + 4] = '\x7F';  // the message count's high byte
  EXPECT_EQ(Texts{}, Messages(bytes));
}

TEST_F(JimmReaderTest, RecordsAcrossBufferBoundaries) {
  // Record numbers and texts straddling the ends of the buffer's reads give
  // what a byte-by-byte reader gives.
  std::vector<JimmRecord> records;
  Texts want;
  for (int i = 0; i < 40; ++i) {
    JimmRecord r;
    // Lengths grow by 7 from 3000 to 3273, so the records drift against the buffer's ends and are
    // cut at differing places. They also keep the texts distinct once the letters repeat after 26.
    r.message = std::string(3000 + 7 * i, static_cast<char>('a' + i % 26));
    want.push_back(r.message);
    records.push_back(r);
  }
  // The padding puts record 1's number three bytes before offset 56 + kBufferSize, so it straddles
  // that boundary. The substr drops the second head, leaving the records alone behind the padding.
  const std::string bytes =
      test::JimmHead("123") +
      std::string(BufferedReader::kBufferSize - 3, 'z') +
      test::JimmFileBytes("123", test::Numbered(records)).substr(56);
  EXPECT_EQ(want, Messages(bytes));
}

TEST_F(JimmReaderTest, ReadFailureIsNotTakenForTheEnd) {
  std::vector<JimmRecord> records(30);
  for (JimmRecord& r : records) r.message = std::string(5000, 'q');
  const std::string path =
      Put(test::JimmFileBytes("123", test::Numbered(records)));
  test::FaultFileSystem fs(DefaultFileSystem());
  {
    // A run without faults comes first: it shows that all 30 records are readable and counts the
    // reads that the loop below makes fail one by one.
    BufferedReader file;
    ASSERT_TRUE(BufferedReader::OpenExisting(&fs, path, &file).ok());
    EXPECT_EQ(30u, ReadJimmEvents(&file).size());
    ASSERT_TRUE(file.status().ok());
  }
  const int reads = fs.steps(test::Step::kRead);
  // With three reads or more, the loop covers a failure at the first read, at the last and at one
  // in between.
  ASSERT_GT(reads, 2);
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE(n);
    BufferedReader file;
    ASSERT_TRUE(BufferedReader::OpenExisting(&fs, path, &file).ok());
    // Set after the file is open, so that the fault hits the reading of events and not the
    // opening.
    fs.FailAt(test::Step::kRead, n);
    // The shorter list looks like that of a shorter file; only the status reveals the failure.
    // ConvertJimmFile returns that status so that part of a history is not written as the whole.
    EXPECT_LT(ReadJimmEvents(&file).size(), 30u);
    EXPECT_FALSE(file.status().ok());
  }
}

}  // namespace
}  // namespace tovalmere
