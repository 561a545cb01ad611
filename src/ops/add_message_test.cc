// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/add_message.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "platform/buffered_file.h"
#include "platform/file_system_wrapper.h"
#include "testing/add_message_golden.h"
#include "testing/fault_file_system.h"
#include "testing/host_calls.h"
#include "testing/mem_file_system.h"
#include "testing/status_assert.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::FaultFileSystem;
using test::Record;
using test::Step;

constexpr int32_t kContact = 1234567;
constexpr int32_t kOwner = 7654321;
constexpr double kDay = 39512;  // 5 March 2008
double At(double hours) { return kDay + hours / 24; }

std::string Scrambled(std::string text, int32_t key) {
  ScrambleText(&text[0], text.size(), key);
  return text;
}

// A record as AddMessage stores it, or an untimed one as a host may have.
Record Msg(int32_t sender, double time, const std::string& plain,
           uint8_t cls = 1) {
  return Record{cls, sender, time, kMsgOrdinary, Scrambled(plain, sender)};
}
Record Untimed(int32_t sender, double time, const std::string& plain) {
  return Record{1, sender, time, kMsgUntimed, Scrambled(plain, sender)};
}

std::string FromHex(const char* hex) {
  std::string bytes(std::strlen(hex) / 2, '\0');
  bytes.resize(GoldenBytes(hex, reinterpret_cast<unsigned char*>(&bytes[0]),
                           bytes.size()));
  return bytes;
}

std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// The records of a history as written by the library: back to back, each
// with the fixed fields 12, 1, 4. Fails the test on anything else.
std::vector<Record> ParseHistory(const std::string& bytes) {
  std::vector<Record> records;
  size_t pos = 0;
  auto le32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<int32_t>(v);
  };
  while (pos < bytes.size()) {
    if (bytes.size() - pos < kEventHeadSize) {
      ADD_FAILURE() << "a fixed part cut short at offset " << pos;
      break;
    }
    Record r;
    EXPECT_EQ(-1, le32(pos)) << "Marker at offset " << pos;
    r.event_class = static_cast<uint8_t>(bytes[pos + 4]);
    r.sender = le32(pos + 5);
    std::memcpy(&r.time, bytes.data() + pos + 9, 8);
    EXPECT_EQ(test::Le32(12) + test::Le32(1) + test::Le32(4),
              bytes.substr(pos + 17, 12))
        << "offset " << pos;
    r.msg_type = le32(pos + 29);
    int32_t len = le32(pos + 33);
    pos += kEventHeadSize;
    if (len < 0 || static_cast<size_t>(len) > bytes.size() - pos) {
      ADD_FAILURE() << "a text cut short at offset " << pos;
      break;
    }
    r.text = bytes.substr(pos, static_cast<size_t>(len));
    pos += static_cast<size_t>(len);
    records.push_back(r);
  }
  return records;
}

// Fitted times come from hour arithmetic, so times are compared to within a
// few microseconds; everything else exactly.
void ExpectRecords(const std::vector<Record>& want, const std::string& bytes) {
  std::vector<Record> got = ParseHistory(bytes);
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(want[i].event_class, got[i].event_class);
    EXPECT_EQ(want[i].sender, got[i].sender);
    EXPECT_NEAR(want[i].time, got[i].time, 1e-10);
    EXPECT_EQ(want[i].msg_type, got[i].msg_type);
    EXPECT_EQ(ToHex(want[i].text), ToHex(got[i].text));
  }
}

uint8_t Add(const std::string& path, int32_t sender, double time,
            const std::string& text, uint8_t cls = 1) {
  return test::HostAddMessage(DefaultFileSystem(), path, cls, sender, time,
                              text);
}

// The new event of the table tests: from the owner, text "new".
Record New(double hours) { return Msg(kOwner, At(hours), "new"); }

// Writes before, adds New(hours) and compares the result with after. Where
// before holds bytes that are no complete event, they are left out and
// before is kept whole as the backup.
void ExpectInsert(const std::string& before, double hours,
                  const std::vector<Record>& after, bool backup = false) {
  test::TempDir dir;
  const std::string path = dir.File("1234567");
  test::WriteFile(path, before);
  ASSERT_EQ(kAddOk, Add(path, kOwner, At(hours), "new"));
  ExpectRecords(after, test::ReadFile(path));
  if (backup) {
    EXPECT_EQ((std::vector<std::string>{"1234567", "1234567.bak"}),
              dir.Names());
    EXPECT_EQ(ToHex(before), ToHex(test::ReadFile(path + ".bak")));
  } else {
    EXPECT_EQ(std::vector<std::string>{"1234567"}, dir.Names())
        << "no working file left";
  }
}

TEST(AddMessageTest, InsertsAtItsPlaceInTimeOrder) {
  const Record a = Msg(kContact, At(9), "first");
  const Record b = Msg(kOwner, At(10), "second");
  const Record c = Msg(kContact, At(11), "third");
  const std::string cut_text =
      test::RecordBytes(c).substr(0, kEventHeadSize + 2);
  const std::string cut_head = test::RecordBytes(c).substr(0, 20);
  struct Case {
    const char* name;
    std::string before;
    double hours;
    std::vector<Record> after;
    bool backup = false;  // bytes are left out
  } cases[] = {
      {"later than every event: last",
       test::HistoryBytes({a, b}),
       12,
       {a, b, New(12)}},
      {"earlier than every event: first",
       test::HistoryBytes({a, b}),
       8,
       {New(8), a, b}},
      {"equal to a stored time: after it",
       test::HistoryBytes({a, b, c}),
       10,
       {a, b, New(10), c}},
      {"equal to the last time: last",
       test::HistoryBytes({a, b, c}),
       11,
       {a, b, c, New(11)}},
      {"equal to every stored time: last",
       test::HistoryBytes({Msg(kContact, At(10), "1"), b}),
       10,
       {Msg(kContact, At(10), "1"), b, New(10)}},
      {"just before the last event",
       test::HistoryBytes({a, b, c}),
       10.5,
       {a, b, New(10.5), c}},
      {"one stored event, later", test::HistoryBytes({c}), 9, {New(9), c}},
      {"damage between records is passed over and left out",
       test::HistoryBytes({a}) + "\x01\x02\x03" + test::HistoryBytes({b}),
       12,
       {a, b, New(12)},
       true},
      {"a text cut short ends the copy",
       test::HistoryBytes({a, b}) + cut_text,
       9.5,
       {a, New(9.5), b},
       true},
      {"a fixed part cut short ends the copy",
       test::HistoryBytes({a, b}) + cut_head,
       12,
       {a, b, New(12)},
       true},
      {"a Marker and nothing more", test::Le32(-1), 12, {New(12)}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ExpectInsert(k.before, k.hours, k.after, k.backup);
  }

  SCOPED_TRACE("empty text");
  test::TempDir dir;
  const std::string path = dir.File("1234567");
  test::WriteFile(path, test::HistoryBytes({a, c}));
  ASSERT_EQ(kAddOk, Add(path, kContact, At(10), ""));
  EXPECT_EQ(test::HistoryBytes({a, Msg(kContact, At(10), ""), c}),
            test::ReadFile(path));
}

TEST(AddMessageTest, UntimedEventsAreComparedAndWrittenWithTheirFittedTime) {
  const Record a9 = Msg(kContact, At(9), "a"), c12 = Msg(kContact, At(12), "c");
  // 16:30 is later than the next ordinary event, 12:00: fitted to 11:30, so
  // the new event at 11:45 comes after it, though by the stored time it
  // would come before.
  ExpectInsert(test::HistoryBytes({a9, Untimed(kOwner, At(16.5), "u"), c12}),
               11.75, {a9, Untimed(kOwner, At(11.5), "u"), New(11.75), c12});
  // The event before the untimed one follows damaged bytes: the untimed one
  // is fitted against that event, not against the damage.
  const Record b10 = Msg(kContact, At(10), "b");
  ExpectInsert(
      test::HistoryBytes({a9}) + "garbage" +
          test::HistoryBytes({b10, Untimed(kOwner, At(16.5), "u"), c12}),
      13, {a9, b10, Untimed(kOwner, At(11.5), "u"), c12, New(13)}, true);
  // The second of two untimed events is fitted against the first one's
  // fitted time, 10:15, not its stored 03:15 (which would leave 09:30 as it
  // is).
  const Record a10 = Msg(kContact, At(10), "a"),
               c13 = Msg(kContact, At(13), "c");
  const Record u1 = Untimed(kOwner, At(3.25), "u1"),
               u2 = Untimed(kOwner, At(9.5), "u2");
  Record u1_fitted = u1, u2_fitted = u2;
  u1_fitted.time = At(10.25);
  u2_fitted.time = At(10.5);
  ExpectInsert(test::HistoryBytes({a10, u1, u2, c13}), 10.375,
               {a10, u1_fitted, New(10.375), u2_fitted, c13});
}

TEST(AddMessageTest, EventsAreCopiedByteForByte) {
  // Fields the library does not interpret, and the high bytes of MsgType,
  // are carried through as they are.
  std::string odd = test::RecordBytes(Msg(kContact, At(9), "odd", 7));
  odd.replace(17, 12, test::Le32(99) + test::Le32(-5) + test::Le32(0x01020304));
  odd.replace(29, 4, test::Le32(0x7F00FF04));
  const std::string untouched =
      odd + test::RecordBytes(Msg(kOwner, At(10), "plain"));
  test::TempDir dir;
  const std::string path = dir.File("1234567");
  test::WriteFile(path, untouched);
  ASSERT_EQ(kAddOk, Add(path, kContact, At(11), "new", 3));
  EXPECT_EQ(
      ToHex(untouched + test::RecordBytes(Msg(kContact, At(11), "new", 3))),
      ToHex(test::ReadFile(path)));
}

TEST(AddMessageTest, BeginsAMissingHistoryWithOneRecord) {
  test::TempDir dir;
  const std::string path = dir.File("123456789");
  ASSERT_EQ(kAddNewFile, Add(path, 123456789, 39512.5, "ab"));
  // The fixed part is laid out field by field, little-endian.
  const std::string head = FromHex(
      "FFFFFFFF 01 15CD5B07 00000000104BE340 0C000000 01000000 04000000 "
      "04000000 02000000");
  EXPECT_EQ(ToHex(head + Scrambled("ab", 123456789)),
            ToHex(test::ReadFile(path)));
  EXPECT_EQ(std::vector<std::string>{"123456789"}, dir.Names());

  // A text longer than a record can carry keeps its first 32769 bytes.
  std::string text(kMaxTextLen + 1000, 'x');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>('a' + i % 26);
  const std::string long_path = dir.File("5");
  ASSERT_EQ(kAddNewFile, Add(long_path, 5, At(9), text));
  EXPECT_EQ(test::RecordBytes(Msg(5, At(9), text.substr(0, kMaxTextLen))),
            test::ReadFile(long_path));
}

TEST(AddMessageTest, FilesThatAreNotOrdinaryHistoriesAreLeftAlone) {
  struct Case {
    const char* name;
    std::string bytes;
    uint8_t result;
  } cases[] = {
      {"empty", "", kAddNotHistory},
      {"two bytes", "\xFF\xFF", kAddNotHistory},
      {"another kind",
       test::Le32(5) + test::RecordBytes(Msg(kContact, At(9), "x")).substr(4),
       kAddNotHistory},
      {"protected", test::Le32(-3) + std::string("\x01\x02 whatever follows"),
       kAddOk},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::TempDir dir;
    const std::string path = dir.File("1234567");
    test::WriteFile(path, k.bytes);
    EXPECT_EQ(k.result, Add(path, kOwner, At(9), "new"));
    EXPECT_EQ(k.bytes, test::ReadFile(path));
    EXPECT_EQ(std::vector<std::string>{"1234567"}, dir.Names())
        << "no working file";
  }
  test::TempDir dir;
  dir.SubDir("1234567");
  EXPECT_EQ(kAddNotHistory, Add(dir.File("1234567"), kOwner, At(9), "new"))
      << "a folder";
}

// A history whose first bytes were damaged is still one: the message goes
// in among the records a reader finds after the damage, and the damaged
// head, left out, is kept in the backup.
TEST(AddMessageTest, AHistoryDamagedAtItsStartTakesTheMessage) {
  const std::string first = test::RecordBytes(Msg(kContact, At(1), "lost"));
  const std::vector<Record> rest = {Msg(kContact, At(2), "two"),
                                    Msg(kOwner, At(12), "twelve")};
  const std::string bytes = test::HistoryBytes(rest);
  struct Case {
    const char* name;
    std::string before;
  } cases[] = {
      {"first byte of the first Marker",
       std::string(1, '\0') + first.substr(1) + bytes},
      {"foreign bytes before the first record",
       std::string("\0\xFF\xFF\xFF?", 5) + bytes},
      {"a fixed part no record can have", test::Le32(7) + bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectInsert(c.before, 9, {rest[0], New(9), rest[1]}, /*backup=*/true);
  }
}

TEST(AddMessageTest, ReadOnlyFiles) {
  test::TempDir dir;
  if (test::ReadOnlyIsIgnoredByHost(dir)) {
    GTEST_SKIP() << "this host writes read-only files (Wine run as root)";
  }
  const std::string path = dir.File("1234567");
  // The new message goes between the two, so that it takes a working file.
  const std::string old = test::HistoryBytes(
      {Msg(kContact, At(9), "a"), Msg(kContact, At(11), "b")});
  test::WriteFile(path, old);

  // A history that cannot be opened for writing is one that cannot be opened.
  test::MakeReadOnly(path);
  EXPECT_EQ(kAddNotHistory, Add(path, kOwner, At(10), "new"));
  EXPECT_EQ(old, test::ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"1234567"}, dir.Names());
  test::MakeWritable(path);

  // A read-only working file left by someone else cannot be replaced; it is
  // not ours to remove either.
  test::WriteFile(path + ".tmp", "left over");
  test::MakeReadOnly(path + ".tmp");
  EXPECT_EQ(kAddFailed, Add(path, kOwner, At(10), "new"));
  EXPECT_EQ(old, test::ReadFile(path));
  EXPECT_EQ("left over", test::ReadFile(path + ".tmp"));
  // So is one beside a history about to be begun.
  test::WriteFile(dir.File("77.tmp"), "left over");
  test::MakeReadOnly(dir.File("77.tmp"));
  EXPECT_EQ(kAddFailed, Add(dir.File("77"), kOwner, At(10), "new"));
  EXPECT_FALSE(test::FileExists(dir.File("77")));
  EXPECT_EQ("left over", test::ReadFile(dir.File("77.tmp")));
}

TEST(AddMessageTest, WorkingFilesAndFolders) {
  test::TempDir dir;
  const std::string path = dir.File("1234567");
  const Record a = Msg(kContact, At(9), "a");
  const Record b = Msg(kContact, At(11), "b");
  test::WriteFile(path, test::HistoryBytes({a, b}));
  // A working file left by a crash is replaced and then gone.
  test::WriteFile(path + ".tmp", "left over from a crash");
  ASSERT_EQ(kAddOk, Add(path, kOwner, At(10), "new"));
  ExpectRecords({a, Msg(kOwner, At(10), "new"), b}, test::ReadFile(path));
  EXPECT_EQ(std::vector<std::string>{"1234567"}, dir.Names());

  // A folder that does not exist: nothing can be created.
  EXPECT_EQ(kAddFailed,
            Add(dir.File("missing") + test::Sep() + "5", 5, At(9), "x"));
  EXPECT_EQ(std::vector<std::string>{"1234567"}, dir.Names());
}

TEST(AddMessageTest, APathWithoutAFileNameTouchesNothing) {
  // "" would make a working file named ".tmp" in the current folder.
  test::TempDir dir;
  for (const std::string& path :
       {std::string(), dir.path(), dir.File("sub") + "/"}) {
    SCOPED_TRACE("'" + path + "'");
    EXPECT_EQ(kAddFailed, Add(path, kOwner, At(10), "new"));
  }
  EXPECT_FALSE(test::FileExists(".tmp"));
  EXPECT_TRUE(dir.Names().empty());
}

#ifndef _WIN32
TEST(AddMessageTest, AHistoryKeptPrivateStaysPrivate) {
  test::TempDir dir;
  const std::string path = dir.File("1234567");
  // In between the two, so that the new history is a copy.
  test::WriteFile(path, test::HistoryBytes({Msg(kContact, At(9), "a"),
                                            Msg(kContact, At(11), "b")}));
  ASSERT_EQ(0, ::chmod(path.c_str(), 0600));
  ASSERT_EQ(kAddOk, Add(path, kOwner, At(10), "new"));
  struct stat st;
  ASSERT_EQ(0, ::stat(path.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  // A history begun anew gets the mode a new file gets.
  const std::string fresh = dir.File("42");
  ASSERT_EQ(kAddNewFile, Add(fresh, kOwner, At(10), "new"));
  ASSERT_EQ(0, ::stat(fresh.c_str(), &st));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(0666u & ~mask, st.st_mode & 0777);
}
#endif

// The step that FailAt(Step::kAny, n) made fail, as the log names it.
std::string NthStep(const FaultFileSystem& fs, int n) {
  for (const std::string& line : fs.log()) {
    if (line.compare(0, 7, "exists ") != 0 && --n == 0)
      return line;  // not counted
  }
  return "?";
}

// Adds New(10.5) on a fault-injecting file system once for every step the
// call takes, each time with that step failing. The history under its own
// name must then hold all of its old content (the call failed, or found the
// history could not be opened) or all of its new content (the call
// succeeded), and no working file may be left. old_content null: there is
// no history yet.
void FailEveryStep(const std::string* old_content, uint8_t ok,
                   const std::string& new_content) {
  test::TempDir dir;
  const std::string path = dir.File("1234567");
  FaultFileSystem fs(DefaultFileSystem());
  auto run = [&] {
    std::remove(path.c_str());
    if (old_content) test::WriteFile(path, *old_content);
    return test::HostAddMessage(&fs, path, 1, kOwner, At(10.5), "new");
  };
  fs.Reset();
  ASSERT_EQ(ok, run());
  ASSERT_TRUE(new_content == test::ReadFile(path));
  const int steps = fs.steps();
  EXPECT_GT(fs.steps(Step::kWrite), 0);
  std::string log;
  for (const std::string& line : fs.log()) log += line + "\n";
  EXPECT_EQ(1, fs.steps(Step::kReplace)) << log;

  int n = 1;
  for (;; ++n) {
    fs.FailAt(Step::kAny, n);
    const uint8_t result = run();
    if (!fs.fired()) break;
    const std::string step = NthStep(fs, n);
    SCOPED_TRACE("failing step " + std::to_string(n) + ": " + step);
    const bool opened_history = step == "open " + path;
    if (result == ok) {
      EXPECT_TRUE(new_content == test::ReadFile(path)) << "new content";
    } else {
      EXPECT_EQ(opened_history ? kAddNotHistory : kAddFailed, result);
      if (old_content) {
        EXPECT_TRUE(*old_content == test::ReadFile(path)) << "old content";
      }
    }
    const bool present = old_content || result == ok;
    // Where the new file was swapped in, the old one then goes from under
    // the working file's name; should that fail, it stays there, whole.
    if (result == ok && old_content && step == "remove " + path + ".tmp" &&
        test::FileExists(path + ".tmp")) {
      EXPECT_TRUE(*old_content == test::ReadFile(path + ".tmp"));
      test::RemoveFile(path + ".tmp");
    }
    EXPECT_EQ(present ? std::vector<std::string>{"1234567"}
                      : std::vector<std::string>{},
              dir.Names())
        << "no working file left";
  }
  EXPECT_EQ(steps + 1, n) << "every step was made to fail once";
}

TEST(AddMessageTest, AFailingStepStoresAllOrNothing) {
  // Texts big enough that reading and writing take several calls each.
  std::vector<Record> records;
  for (int i = 0; i < 6; ++i) {
    records.push_back(
        Msg(i % 2 ? kOwner : kContact, At(9 + i), std::string(30000, 'a' + i)));
  }
  records.insert(records.begin() + 3, Untimed(kOwner, At(20), "untimed"));
  const std::string old = test::HistoryBytes(records);
  // The new content of a clean run; the tests above say what it must be.
  std::string expected;
  {
    test::TempDir dir;
    const std::string path = dir.File("1234567");
    test::WriteFile(path, old);
    ASSERT_EQ(kAddOk, Add(path, kOwner, At(10.5), "new"));
    expected = test::ReadFile(path);
    ASSERT_GT(expected.size(), old.size());
  }
  {
    SCOPED_TRACE("into a history");
    FailEveryStep(&old, kAddOk, expected);
  }
  {
    SCOPED_TRACE("a new history");
    FailEveryStep(nullptr, kAddNewFile, test::RecordBytes(New(10.5)));
  }
}

// --- A new last message added at the end in place -------------------------

constexpr char kMemHistory[] = "/h/1234567";

test::DiskImage OneHistory(const std::string& bytes) {
  test::DiskImage image;
  image.separator = '/';
  image.folders.insert("/h/");
  image.files[kMemHistory] = test::FileImage{bytes, 0, false};
  return image;
}

// What calls left: the outcome of each and every file's name and bytes.
struct AddRun {
  std::string outcomes;
  int appended = 0;
  std::map<std::string, std::string> files;
};

enum class Way { kCopy, kInPlace, kInPlaceRemembered };

AddRun RunAdds(const std::string& history,
               const std::vector<NewMessage>& messages, Way way) {
  test::MemFileSystem fs(test::Durability::kPosix);
  fs.Load(OneHistory(history));
  CleanHistoryCache cache;
  AddMessageOptions options;
  options.append_in_place = way != Way::kCopy;
  if (way == Way::kInPlaceRemembered) options.cache = &cache;
  AddRun run;
  for (const NewMessage& m : messages) {
    AddMessageResult result;
    const Status s = AddMessage(&fs, kMemHistory, m, options, &result);
    run.outcomes += s.ToString() + " " + std::to_string(result.outcome) + " " +
                    std::to_string(result.backups.size()) + "\n";
    run.appended += result.appended;
  }
  for (const auto& [path, file] : fs.Live().files) run.files[path] = file.bytes;
  return run;
}

TEST(AddMessageTest, MessagesOfOneTimeStayInTheOrderAdded) {
  // Three messages of one minute added to a history, by the copy and at the
  // end in place: they read first, second, third, after any message of that
  // minute already there.
  const Record early = Msg(kContact, At(9), "early");
  const Record late = Msg(kContact, At(15), "late");
  const Record same = Msg(kContact, At(14.5), "same");
  std::vector<NewMessage> three;
  for (const char* text : {"first", "second", "third"}) {
    NewMessage m;
    m.sender_uin = kOwner;
    m.time = At(14.5);
    m.text = text;
    three.push_back(m);
  }
  auto added = [&](const std::vector<Record>& before) {
    std::vector<Record> r = before;
    for (const NewMessage& m : three) {
      r.push_back(Msg(m.sender_uin, m.time, m.text));
    }
    return r;
  };
  struct Case {
    const char* name;
    std::vector<Record> before, after;
    int appended;  // in place, of the three
  } cases[] = {
      {"after an earlier one", {early}, added({early}), 3},
      {"after one of the same time", {early, same}, added({early, same}), 3},
      {"before a later one",
       {early, late},
       [&] {
         std::vector<Record> r = added({early});
         r.push_back(late);
         return r;
       }(),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = test::HistoryBytes(c.before);
    const std::string want = test::HistoryBytes(c.after);
    for (Way way : {Way::kCopy, Way::kInPlace, Way::kInPlaceRemembered}) {
      SCOPED_TRACE(static_cast<int>(way));
      const AddRun run = RunAdds(before, three, way);
      ASSERT_EQ(1u, run.files.size());
      EXPECT_EQ(ToHex(want), ToHex(run.files.begin()->second));
      EXPECT_EQ(way == Way::kCopy ? 0 : c.appended, run.appended);
    }
  }
}

TEST(AddMessageTest, AddingAtTheEndInPlaceGivesTheCopysBytes) {
  // Random histories, clean and not (damage, a tail cut short, untimed
  // events, equal times, times that are no numbers) and new messages before,
  // at and after their last time: in place or by the copy, the same files.
  std::mt19937 rng(20261223);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  int appended = 0, copied = 0;
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Record> records;
    // Now and then a history of a few times the read buffer, whose records
    // and any flaw lie across the buffer's ends, with texts as long as
    // records carry that step over a buffer or more.
    const bool large = pick(8) == 0;
    const int n = large ? 400 + pick(800) : 1 + pick(10);
    double t = At(pick(48));
    for (int i = 0; i < n; ++i) {
      t += pick(3) * 0.25 / 24;  // equal times now and then
      size_t len = pick(8) == 0 ? 1000 : pick(40);
      if (large && pick(100) == 0) len = 20000 + pick(kMaxTextLen - 19999);
      std::string text(len, 'a' + pick(26));
      const bool untimed = large ? pick(2 * n) == 0 : pick(12) == 0;
      Record r = untimed ? Untimed(kContact, t, text)
                         : Msg(pick(2) ? kOwner : kContact, t, text);
      if (pick(40) == 0) r.time = kNaN;
      records.push_back(r);
    }
    std::string bytes = test::HistoryBytes(records);
    switch (pick(8)) {
      case 0: {  // damage between two records
        const size_t after = large ? 1 + pick(n - 1) : 1;
        size_t at = 0;
        for (size_t i = 0; i < after; ++i)
          at += test::RecordBytes(records[i]).size();
        bytes.insert(at, "\x01\x02\x03");
        break;
      }
      case 1:  // the last record cut short
        bytes.resize(bytes.size() - 1 - pick(20));
        break;
      case 2:  // bytes after the last record
        bytes += std::string(1 + pick(5), '\0');
        break;
    }
    // One to three messages in a row, the later ones from what the earlier
    // calls proved where that is remembered.
    std::vector<NewMessage> messages(1 + pick(3));
    for (NewMessage& m : messages) {
      m.sender_uin = pick(2) ? kOwner : kContact;
      m.text = std::string(pick(60), 'x');
      switch (pick(5)) {
        case 0:
          m.time = t;
          break;  // equal to the last
        case 1:
          m.time = t - 1.0 / 24;
          break;  // before it
        case 2:
          m.time = kNaN;
          break;
        default:
          t += (1 + pick(5)) / 24.0;
          m.time = t;  // after it
      }
    }
    const AddRun by_copy = RunAdds(bytes, messages, Way::kCopy);
    EXPECT_EQ(0, by_copy.appended);
    for (Way way : {Way::kInPlace, Way::kInPlaceRemembered}) {
      const AddRun in_place = RunAdds(bytes, messages, way);
      EXPECT_EQ(by_copy.outcomes, in_place.outcomes);
      EXPECT_TRUE(by_copy.files == in_place.files);
      appended += in_place.appended;
      copied += static_cast<int>(messages.size()) - in_place.appended;
    }
  }
  // Both ways were taken, many times each.
  EXPECT_GT(appended, 100);
  EXPECT_GT(copied, 100);
}

TEST(AddMessageTest, AFailingStepOfAnAppendStoresAllOrNothing) {
  // The record goes in one write and one sync where it lies within one
  // disk sector, in two of each where it crosses into the next.
  const struct {
    size_t old_size_in_sector;
    int steps;
  } kCases[] = {{0, 1}, {510, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE("old size " + std::to_string(c.old_size_in_sector) +
                 " in its last sector");
    std::string old;
    size_t b = 600;
    do {
      old = test::HistoryBytes({Msg(kContact, At(9), "a"),
                                Msg(kOwner, At(10), std::string(b++, 'b'))});
    } while (old.size() % 512 != c.old_size_in_sector);
    NewMessage m;
    m.sender_uin = kOwner;
    m.time = At(11);
    m.text = "new";
    test::MemFileSystem mem(test::Durability::kPosix);
    FaultFileSystem fs(&mem);
    AddMessageResult result;
    auto run = [&] {
      mem.Load(OneHistory(old));
      return AddMessage(&fs, kMemHistory, m, &result);
    };
    auto history = [&] { return mem.Live().files[kMemHistory].bytes; };
    fs.Reset();
    ASSERT_OK(run());
    ASSERT_TRUE(result.appended);
    const std::string expected = history();
    ASSERT_EQ(old + test::RecordBytes(Msg(kOwner, At(11), "new")), expected);
    EXPECT_EQ(c.steps, fs.steps(Step::kWrite));
    EXPECT_EQ(c.steps, fs.steps(Step::kSync));

    int n = 1;
    for (;; ++n) {
      fs.FailAt(Step::kAny, n);
      const Status s = run();
      if (!fs.fired()) break;
      SCOPED_TRACE("failing step " + std::to_string(n) + ": " +
                   fs.failed_step());
      if (s.ok()) {
        EXPECT_TRUE(expected == history());
      } else {
        EXPECT_EQ(fs.failed_step() == std::string("open ") + kMemHistory
                      ? AddMessageResult::kNotHistory
                      : AddMessageResult::kFailed,
                  result.outcome)
            << s.ToString();
        EXPECT_TRUE(old == history()) << "cut back to its old length";
      }
      EXPECT_EQ(1u, mem.Live().files.size()) << "no other file";
    }
    EXPECT_GT(n, 4 + 2 * c.steps);
  }
}

// Another program adds a record to the history when the first lock is taken,
// that is between the read and the append.
class WritesMeanwhile final : public FileSystemWrapper {
 public:
  WritesMeanwhile(FileSystem* base, std::string record)
      : FileSystemWrapper(base), record_(std::move(record)) {}
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder) override {
    if (!record_.empty()) {
      std::unique_ptr<RawFile> file;
      uint64_t size = 0;
      EXPECT_OK(base()->OpenExisting(kMemHistory, Access::kReadWrite,
                                     Share::kReadWrite, &file));
      EXPECT_OK(file->Size(&size));
      EXPECT_OK(file->Seek(size));
      EXPECT_OK(file->Write(record_.data(), record_.size()));
      EXPECT_OK(file->Close());
      record_.clear();
    }
    return base()->LockFolder(folder);
  }

 private:
  std::string record_;
};

TEST(AddMessageTest, AnAppendStartsAgainWhenTheHistoryChangedMeanwhile) {
  const Record a = Msg(kContact, At(9), "a");
  const Record other = Msg(kContact, At(10), "from another program");
  test::MemFileSystem mem(test::Durability::kPosix);
  mem.Load(OneHistory(test::HistoryBytes({a})));
  WritesMeanwhile fs(&mem, test::RecordBytes(other));
  NewMessage m;
  m.sender_uin = kOwner;
  m.time = At(11);
  m.text = "new";
  AddMessageResult result;
  ASSERT_OK(AddMessage(&fs, kMemHistory, m, &result));
  EXPECT_TRUE(result.appended);
  ExpectRecords({a, other, Msg(kOwner, At(11), "new")},
                mem.Live().files[kMemHistory].bytes);
}

TEST(AddMessageTest, AnEarlierReadSparesTheNextReadOfTheWholeHistory) {
  std::vector<Record> records;
  // 1.2 MB: several reads, also of the larger pieces a walk through a
  // large history reads in.
  for (int i = 0; i < 400; ++i)
    records.push_back(Msg(kContact, At(i * 0.02), std::string(3000, 'a')));
  const std::string old = test::HistoryBytes(records);
  test::MemFileSystem mem(test::Durability::kPosix);
  mem.Load(OneHistory(old));
  FaultFileSystem fs(&mem);
  CleanHistoryCache cache;
  AddMessageOptions options;
  options.cache = &cache;
  auto add = [&](double hours) {
    NewMessage m;
    m.sender_uin = kOwner;
    m.time = At(hours);
    m.text = "new";
    AddMessageResult result;
    fs.Reset();
    EXPECT_OK(AddMessage(&fs, kMemHistory, m, options, &result));
    return result.appended;
  };
  EXPECT_TRUE(add(10));
  EXPECT_GT(fs.steps(Step::kRead), 4) << "the first call reads it all";
  EXPECT_TRUE(add(11));
  EXPECT_EQ(1, fs.steps(Step::kRead)) << "the next one only its end";
  // Not a last message: the copy, from a read of it all.
  EXPECT_FALSE(add(10.5));
  EXPECT_GT(fs.steps(Step::kRead), 4);
  // Another program's change makes it another file: read again.
  EXPECT_TRUE(add(12));
  std::string bytes = mem.Live().files[kMemHistory].bytes;
  test::MemFileSystem changed(test::Durability::kPosix);
  changed.Load(
      OneHistory(bytes + test::RecordBytes(Untimed(kContact, At(13), "late"))));
  FaultFileSystem changed_fs(&changed);
  NewMessage m;
  m.sender_uin = kOwner;
  m.time = At(14);
  m.text = "after";
  AddMessageResult result;
  ASSERT_OK(AddMessage(&changed_fs, kMemHistory, m, options, &result));
  EXPECT_FALSE(result.appended) << "an untimed event takes the copy";
  records.push_back(Msg(kOwner, At(10), "new"));
  records.push_back(Msg(kOwner, At(10.5), "new"));
  records.push_back(Msg(kOwner, At(11), "new"));
  records.push_back(Msg(kOwner, At(12), "new"));
  records.push_back(Untimed(kContact, At(13), "late"));
  records.push_back(Msg(kOwner, At(14), "after"));
  ExpectRecords(records, changed.Live().files[kMemHistory].bytes);
}

TEST(AddMessageTest, ATextThatCouldPassForARecordGoesInByTheCopy) {
  // Between an append's two steps the record's Marker is 0, and a reader
  // looking past it would take a Marker in the text for a record of its own.
  std::string forged = "\xFF\xFF\xFF\xFF";
  UnscrambleText(&forged[0], forged.size(), kOwner);
  const std::string old = test::HistoryBytes({Msg(kContact, At(9), "a")});
  for (const std::string& text : {forged + "cd", std::string("plain")}) {
    NewMessage m;
    m.sender_uin = kOwner;
    m.time = At(10);
    m.text = text;
    const AddRun run = RunAdds(old, {m}, Way::kInPlace);
    EXPECT_EQ(text == "plain" ? 1 : 0, run.appended);
    EXPECT_TRUE(run.files == RunAdds(old, {m}, Way::kCopy).files);
  }
}

TEST(AddMessageTest, ARecordAcrossTheEndOfTheReadBufferIsLookedAt) {
  // The read that proves a history clean goes through it a buffer at a
  // time. A flaw in the record that lies across the first buffer's end, at
  // any cut of it, still sends the message by the copy.
  const int64_t kEnd = static_cast<int64_t>(BufferedReader::kBufferSize);
  enum Flaw { kNone, kUntimed, kLater, kDamage, kEndsWithin };
  NewMessage m;
  m.sender_uin = kOwner;
  m.time = At(40);
  m.text = "new";
  // Bytes of the record before the buffer's end: -1 begins it just after.
  for (int64_t cut : {-1, 0, 1, 9, 17, 33, 36, 37, 38, 500}) {
    for (Flaw flaw : {kNone, kUntimed, kLater, kDamage, kEndsWithin}) {
      SCOPED_TRACE("cut " + std::to_string(cut) + ", flaw " +
                   std::to_string(flaw));
      std::vector<Record> records;
      double t = At(1);
      for (int64_t left = kEnd - cut; left > 0; t += kOneMinute) {
        const int64_t len = left - 37 > 2000 ? 1000 : left - 37;
        records.push_back(Msg(kContact, t, std::string(len, 'f')));
        left -= 37 + len;
      }
      const std::string before = test::HistoryBytes(records);
      ASSERT_EQ(kEnd - cut, static_cast<int64_t>(before.size()));
      records.push_back(flaw == kUntimed ? Untimed(kContact, t, "flaw")
                        : flaw == kLater ? Msg(kContact, At(48), "later")
                                         : Msg(kContact, t, "one"));
      for (int i = 0; i < 3; ++i)
        records.push_back(Msg(kOwner, t + i * kOneMinute, "after"));
      std::string bytes = test::HistoryBytes(records);
      if (flaw == kDamage) bytes.insert(before.size(), "\x01\x02\x03");
      if (flaw == kEndsWithin) bytes.resize(before.size() + 20);
      const AddRun in_place = RunAdds(bytes, {m}, Way::kInPlace);
      EXPECT_EQ(flaw == kNone ? 1 : 0, in_place.appended);
      EXPECT_TRUE(in_place.files == RunAdds(bytes, {m}, Way::kCopy).files);
    }
  }
}

#ifndef _WIN32
// Readers hold the history's shared lock: an append waits for them, so that
// none reads the record half made. (Windows: the same lock, on a byte far
// beyond the end; the POSIX build is where a thread test runs cheaply.)
TEST(AddMessageTest, AnAppendWaitsForAReaderOfTheHistory) {
  test::TempDir dir;
  const std::string path = dir.File("1234567");
  const std::string old = test::HistoryBytes({Msg(kContact, At(9), "a")});
  test::WriteFile(path, old);
  BufferedReader reader;
  ASSERT_OK(BufferedReader::OpenExisting(DefaultFileSystem(), path, &reader));
  std::atomic<bool> done(false);
  AddMessageResult result;
  std::thread adder([&] {
    NewMessage m;
    m.sender_uin = kOwner;
    m.time = At(10);
    m.text = "new";
    EXPECT_OK(AddMessage(DefaultFileSystem(), path, m, &result));
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done) << "appended while the history was being read";
  EXPECT_TRUE(old == test::ReadFile(path));
  ASSERT_OK(reader.Close());
  adder.join();
  EXPECT_TRUE(result.appended);
  ExpectRecords({Msg(kContact, At(9), "a"), Msg(kOwner, At(10), "new")},
                test::ReadFile(path));
}
#endif

TEST(AddMessageTest, GoldenRunGivesTheSameBytesOnEveryPlatform) {
  test::TempDir dir;
  const std::string path = dir.File(GOLDEN_FILE_NAME);
  for (int i = 0; i < kGoldenCallCount; ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    const GoldenCall& c = kGoldenCalls[i];
    EXPECT_EQ(c.result,
              test::HostAddMessage(DefaultFileSystem(), path,
                                   static_cast<uint8_t>(c.event_class),
                                   c.sender, c.time, c.text));
    if (i == 0) {
      EXPECT_EQ(ToHex(FromHex(kGoldenFirstHex)), ToHex(test::ReadFile(path)));
      test::WriteFile(path, test::ReadFile(path) + FromHex(kGoldenAppendHex));
    }
  }
  EXPECT_EQ(ToHex(FromHex(kGoldenFinalHex)), ToHex(test::ReadFile(path)));

  // The fixture says what the run means.
  const std::string cyrillic = "\xCF\xF0\xE8\xE2\xE5\xF2";
  ExpectRecords({Msg(kOwner, At(6), "", 2), Msg(kContact, At(9), "Hi"),
                 Msg(kContact, At(11.25), cyrillic),
                 Untimed(kOwner, At(11.5), "late"),
                 Msg(kContact, At(12), "Noon"), Msg(kOwner, At(12), "Ok"),
                 Msg(kContact, At(13.5), "Bye")},
                FromHex(kGoldenFinalHex));
}

}  // namespace
}  // namespace tovalmere
