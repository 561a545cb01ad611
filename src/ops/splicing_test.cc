// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/splicing.h"

#include <cstring>

#include "gtest/gtest.h"
#include "history/scramble.h"
#include "platform/file_system_wrapper.h"
#include "testing/add_message_golden.h"
#include "testing/fault_file_system.h"
#include "testing/file_helpers.h"
#include "testing/host_calls.h"
#include "testing/splicing_golden.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::Record;

constexpr int32_t kContact = 500;
constexpr int32_t kOldOwner = 111;
constexpr int32_t kNewOwner = 222;

// A record whose text is stored scrambled under its sender, as on disk.
Record Msg(int32_t sender, double time, const std::string& plain,
           int type = 4) {
  std::string text = plain;
  ScrambleText(&text[0], text.size(), sender);
  return Record{1, sender, time, type, text};
}

class SplicingTest : public ::testing::Test {
 protected:
  SplicingTest() : src_(dir_.SubDir("src")), dst_(dir_.SubDir("dst")) {}

  uint8_t Run(FileSystem* fs = DefaultFileSystem()) {
    return test::HostSplicing(fs, src_, dst_, &report_, &counts_);
  }

  test::TempDir dir_;
  std::string src_, dst_;
  std::string report_;
  SplicingCounts counts_;
};

TEST_F(SplicingTest, FoldersThatCannotBeListedOrHoldNoHistory) {
  std::string missing = dir_.File("missing") + test::Sep();
  EXPECT_EQ(kSplicingNoSource,
            test::HostSplicing(DefaultFileSystem(), missing, dst_, &report_));
  EXPECT_EQ("", report_);
  EXPECT_EQ(kSplicingNoTarget,
            test::HostSplicing(DefaultFileSystem(), src_, missing, &report_));
  EXPECT_EQ("", report_);
  for (const char* name : {"123.txt", "abc", "12a", ".7"}) {
    test::WriteFile(src_ + name, test::RecordBytes(Msg(7, 100, "x")));
  }
  EXPECT_EQ(kSplicingNoHistory, Run());
  EXPECT_EQ("\r\n", report_);
}

TEST_F(SplicingTest, EveryKindOfContactGetsItsLineInListingOrder) {
  const std::string history = test::HistoryBytes(
      {Msg(kContact, 100, "hello"), Msg(kOldOwner, 101, "hi")});
  test::WriteFile(src_ + "300", history);   // only in the source
  test::WriteFile(src_ + "0042", history);  // digit name with leading zeros
  test::WriteFile(src_ + "20", history);    // identical in both
  ASSERT_TRUE(DefaultFileSystem()->Copy(src_ + "20", dst_ + "20").ok());
  test::WriteFile(src_ + "4", history);  // protected in the target
  test::WriteFile(dst_ + "4", test::Le32(-3) + "secret");
  test::WriteFile(src_ + "5",
                  history);  // not a history in the target: copied over
  test::WriteFile(dst_ + "5", "plain text file");
  test::WriteFile(dst_ + "6", history);  // only in the target
  ASSERT_EQ(kSplicingOk, Run());
  // "0042" < "20" < "300" < "4" < "5": the listing's order, not the numbers'.
  EXPECT_EQ(
      "0042 - copied\r\n"
      "20 - files identical\r\n"
      "300 - copied\r\n"
      "4 - history encrypted, wait next version!\r\n"
      "5 - copied\r\n"
      "\r\n",
      report_);
  EXPECT_EQ(history, test::ReadFile(dst_ + "5"));
  // The file that was no history is kept beside the copy that replaced it.
  EXPECT_EQ("plain text file", test::ReadFile(dst_ + "5.bak"));
  EXPECT_EQ("\xFD\xFF\xFF\xFFsecret", test::ReadFile(dst_ + "4"));
  EXPECT_EQ(history, test::ReadFile(dst_ + "6"));
  EXPECT_EQ(3, counts_.copied);
  EXPECT_EQ(1, counts_.identical);
  EXPECT_EQ(1, counts_.protected_files);
  // A byte copy keeps the last-write time: the next run finds them identical.
  ASSERT_EQ(kSplicingOk, Run());
  EXPECT_EQ(
      "0042 - files identical\r\n"
      "20 - files identical\r\n"
      "300 - files identical\r\n"
      "4 - history encrypted, wait next version!\r\n"
      "5 - files identical\r\n"
      "\r\n",
      report_);
}

// A target whose first bytes were damaged is a history with damage, not a
// file to copy over: the source is merged into the records found after the
// damage, and the old file, damaged head and all, is kept as its backup.
TEST_F(SplicingTest, ATargetDamagedAtItsStartIsMergedInto) {
  const std::string first =
      test::RecordBytes(Msg(kContact, 100, "damaged first"));
  const std::string target = std::string(1, '\0') + first.substr(1) +
                             test::HistoryBytes({Msg(kContact, 101, "kept"),
                                                 Msg(kOldOwner, 103, "mine")});
  test::WriteFile(dst_ + "500", target);
  test::WriteFile(src_ + "500",
                  test::HistoryBytes({Msg(kContact, 102, "from the source")}));
  // A file in which a reader finds no record stays no history.
  test::WriteFile(dst_ + "501", test::Le32(7) + std::string(50, 'x'));
  test::WriteFile(src_ + "501", test::HistoryBytes({Msg(501, 1, "copied")}));
  SplicingResult result;
  ASSERT_TRUE(Splicing(DefaultFileSystem(), src_, dst_, &result).ok());
  ASSERT_EQ(2u, result.contacts.size());
  const ContactOutcome& merged = result.contacts[0];
  EXPECT_EQ(ContactOutcome::kMerged, merged.kind);
  EXPECT_EQ(1, merged.added);
  EXPECT_FALSE(merged.renumbered) << "the damaged file's owner is unknown";
  ASSERT_EQ(1u, merged.backups.size());
  EXPECT_EQ(dst_ + "500.bak", merged.backups[0].backup);
  EXPECT_EQ(Backup::kLeftOut, merged.backups[0].reason);
  EXPECT_EQ(static_cast<int64_t>(first.size()),
            merged.backups[0].damaged_bytes);
  EXPECT_EQ(test::HistoryBytes({Msg(kContact, 101, "kept"),
                                Msg(kContact, 102, "from the source"),
                                Msg(kOldOwner, 103, "mine")}),
            test::ReadFile(dst_ + "500"));
  EXPECT_EQ(target, test::ReadFile(dst_ + "500.bak"));
  EXPECT_EQ(ContactOutcome::kCopied, result.contacts[1].kind);
  EXPECT_EQ(test::Le32(7) + std::string(50, 'x'),
            test::ReadFile(dst_ + "501.bak"));
}

TEST_F(SplicingTest, SameSizeAndStampAreOnlyIdenticalWithTheSameBytes) {
  // Two histories of one size whose stamps agree, as a script that makes
  // both folders in one second leaves them: the source's message must be
  // merged, not passed over as already there.
  const std::string a = test::HistoryBytes({Msg(7, 100, "from a")});
  const std::string b = test::HistoryBytes({Msg(7, 200, "from b")});
  ASSERT_EQ(a.size(), b.size());
  test::WriteFile(src_ + "7", a);
  test::WriteFile(dst_ + "7", b);
  test::CopyLastWriteTime(src_ + "7", dst_ + "7");
  ASSERT_EQ(kSplicingOk, Run());
  EXPECT_EQ("7 - add messages: 1; filtered messages: 0\r\n\r\n", report_);
  EXPECT_EQ(test::HistoryBytes({Msg(7, 100, "from a"), Msg(7, 200, "from b")}),
            test::ReadFile(dst_ + "7"));
  // Now the same bytes too: left alone.
  test::WriteFile(src_ + "7", test::ReadFile(dst_ + "7"));
  test::CopyLastWriteTime(dst_ + "7", src_ + "7");
  ASSERT_EQ(kSplicingOk, Run());
  EXPECT_EQ("7 - files identical\r\n\r\n", report_);
}

TEST_F(SplicingTest, SourceEntriesWithANumberThatAreNoHistoryAreReported) {
  const std::string history = test::HistoryBytes({Msg(30, 100, "hi")});
  test::WriteFile(src_ + "10", history);
  dir_.SubDir("src" + std::string(1, test::Sep()) + "11");  // a folder
  test::WriteFile(src_ + "12", "\xFF\xFF");  // shorter than four bytes
  test::WriteFile(src_ + "13", test::Le32(7) + "other kind");
  test::WriteFile(src_ + "14", history);
  test::WriteFile(src_ + "notes", "not a number: no line");
  std::string read_only_line;
  if (!test::ReadOnlyIsIgnoredByHost(dir_)) {
    test::WriteFile(src_ + "15", history);
    test::MakeReadOnly(src_ + "15");
    read_only_line = "15 - error: source is read-only\r\n";
  }
  ASSERT_EQ(kSplicingOk, Run());
  EXPECT_EQ(
      "10 - copied\r\n"
      "11 - error: cannot open source\r\n"
      "12 - error: not a history file\r\n"
      "13 - error: not a history file\r\n"
      "14 - copied\r\n" +
          read_only_line + "\r\n",
      report_);
  EXPECT_EQ(read_only_line.empty() ? 3 : 4, counts_.failed);
  EXPECT_EQ(2, counts_.copied);
  if (!read_only_line.empty()) test::MakeWritable(src_ + "15");

  // With no history among them the result is still "no history", and the
  // lines are reported all the same.
  test::TempDir only;
  test::WriteFile(only.File("12"), "\xFF\xFF");
  EXPECT_EQ(
      kSplicingNoHistory,
      test::HostSplicing(DefaultFileSystem(), only.path(), dst_, &report_));
  EXPECT_EQ("12 - error: not a history file\r\n\r\n", report_);
}

TEST_F(SplicingTest, MergesCountsAndGivesTheSourceOwnersEventsTheTargetOwner) {
  const std::string name = std::to_string(kContact);
  test::WriteFile(src_ + name, test::HistoryBytes({Msg(kContact, 100, "a"),
                                                   Msg(kOldOwner, 102, "mine"),
                                                   Msg(kContact, 104, "b")}));
  test::WriteFile(dst_ + name,
                  test::HistoryBytes({Msg(kNewOwner, 101, "theirs"),
                                      Msg(kContact, 104, "b")}));
  ASSERT_EQ(kSplicingOk, Run());
  EXPECT_EQ(
      name +
          " - add messages: 2; filtered messages: 1 (uin was change)\r\n\r\n",
      report_);
  EXPECT_EQ(test::HistoryBytes(
                {Msg(kContact, 100, "a"), Msg(kNewOwner, 101, "theirs"),
                 Msg(kNewOwner, 102, "mine"), Msg(kContact, 104, "b")}),
            test::ReadFile(dst_ + name));
  EXPECT_EQ(2, counts_.added);
  EXPECT_EQ(1, counts_.filtered);
}

TEST_F(SplicingTest, OutOfOrderFilesAreRewrittenAndMerged) {
  test::WriteFile(src_ + "7",
                  test::HistoryBytes({Msg(7, 10, "a"), Msg(7, 20, "b"),
                                      Msg(7, 15, "c"), Msg(7, 30, "d")}));
  test::WriteFile(dst_ + "7",
                  test::HistoryBytes({Msg(7, 40, "x"), Msg(7, 35, "y")}));
  ASSERT_EQ(kSplicingOk, Run());
  EXPECT_EQ("7 - add messages: 4; filtered messages: 0\r\n\r\n", report_);
  // The source was put in order too (its second event moved to 12.5).
  EXPECT_EQ(test::HistoryBytes({Msg(7, 10, "a"), Msg(7, 12.5, "b"),
                                Msg(7, 15, "c"), Msg(7, 30, "d")}),
            test::ReadFile(src_ + "7"));
  EXPECT_EQ(test::HistoryBytes({Msg(7, 10, "a"), Msg(7, 12.5, "b"),
                                Msg(7, 15, "c"), Msg(7, 30, "d"),
                                Msg(7, 35 - 1.0 / 24, "x"), Msg(7, 35, "y")}),
            test::ReadFile(dst_ + "7"));
}

TEST_F(SplicingTest, CopyIntoAnotherAccountRenumbersItsOwnersEvents) {
  // The target's first entry is a history of owner 222: the copied history
  // of owner 111 has its events given 222, texts scrambled again.
  test::WriteFile(dst_ + "1", test::HistoryBytes({Msg(kNewOwner, 50, "ref"),
                                                  Msg(1, 51, "x")}));
  test::WriteFile(src_ + "9", test::HistoryBytes({Msg(9, 100, "in"),
                                                  Msg(kOldOwner, 101, "out", 6),
                                                  Msg(9, 102, "in2")}));
  ASSERT_EQ(kSplicingOk, Run());
  EXPECT_EQ("9 - copied with change uin\r\n\r\n", report_);
  EXPECT_EQ(test::HistoryBytes({Msg(9, 100, "in"), Msg(kNewOwner, 101, "out"),
                                Msg(9, 102, "in2")}),
            test::ReadFile(dst_ + "9"));
}

TEST_F(SplicingTest, AFirstTargetEntryThatIsNoHistoryMeansAByteCopy) {
  test::WriteFile(dst_ + "0readme",
                  "notes");  // sorts first, readable, not a history
  test::WriteFile(dst_ + "1", test::HistoryBytes({Msg(kNewOwner, 50, "ref")}));
  const std::string history =
      test::HistoryBytes({Msg(kOldOwner, 101, "out", 6)});
  test::WriteFile(src_ + "9", history);
  ASSERT_EQ(kSplicingOk, Run());
  EXPECT_EQ("9 - copied\r\n\r\n", report_);
  EXPECT_EQ(history, test::ReadFile(dst_ + "9"));
}

// The reference file is looked for among the target's entries as they are
// at each copy, those copied before it in the same call included.
TEST_F(SplicingTest,
       AContactCopiedEarlierInTheCallIsTheReferenceOfTheNextOnes) {
  test::WriteFile(dst_ + "0readme",
                  "notes");  // no reference as the call begins
  const std::string first =
      test::HistoryBytes({Msg(42, 50, "ref"), Msg(kNewOwner, 51, "x")});
  test::WriteFile(src_ + "0042", first);  // lists before "0readme"
  test::WriteFile(src_ + "9", test::HistoryBytes({Msg(9, 100, "in"),
                                                  Msg(kOldOwner, 101, "out")}));
  ASSERT_EQ(kSplicingOk, Run());
  EXPECT_EQ("0042 - copied\r\n9 - copied with change uin\r\n\r\n", report_);
  EXPECT_EQ(first, test::ReadFile(dst_ + "0042"));
  EXPECT_EQ(test::HistoryBytes({Msg(9, 100, "in"), Msg(kNewOwner, 101, "out")}),
            test::ReadFile(dst_ + "9"));
}

TEST_F(SplicingTest, AProtectedContactCopiedEarlierInTheCallLeavesNoReference) {
  test::WriteFile(dst_ + "5", test::HistoryBytes({Msg(kNewOwner, 50, "ref"),
                                                  Msg(5, 51, "x")}));
  const std::string secret = test::Le32(-3) + "secret";
  test::WriteFile(src_ + "1", secret);
  const std::string history =
      test::HistoryBytes({Msg(9, 100, "in"), Msg(kOldOwner, 101, "out")});
  test::WriteFile(src_ + "3", history);
  ASSERT_EQ(kSplicingOk, Run());
  // "1" now lists first, and is no ordinary history: "3" is copied as it is.
  EXPECT_EQ("1 - copied\r\n3 - copied\r\n\r\n", report_);
  EXPECT_EQ(secret, test::ReadFile(dst_ + "1"));
  EXPECT_EQ(history, test::ReadFile(dst_ + "3"));
}

TEST_F(SplicingTest, AContactThatCannotBeWrittenKeepsItsTargetAndIsReported) {
  const std::string before =
      test::HistoryBytes({Msg(7, 40, "x"), Msg(7, 41, "y")});
  test::WriteFile(src_ + "7", test::HistoryBytes({Msg(7, 10, "a")}));
  test::WriteFile(dst_ + "7", before);
  test::WriteFile(src_ + "8", test::HistoryBytes({Msg(8, 10, "a")}));
  test::FaultFileSystem fs(DefaultFileSystem());
  fs.FailFrom(test::Step::kReplace, 1);
  ASSERT_EQ(kSplicingOk, Run(&fs));
  EXPECT_EQ(
      "7 - error: cannot write target\r\n8 - error: cannot write "
      "target\r\n\r\n",
      report_);
  EXPECT_EQ(before, test::ReadFile(dst_ + "7"));
  EXPECT_FALSE(test::FileExists(dst_ + "8"));
  EXPECT_EQ((std::vector<std::string>{"7"}), test::NamesIn(dst_));
  EXPECT_EQ(2, counts_.failed);
}

std::string Bytes(const char* hex) {
  std::string out(4096, '\0');
  out.resize(
      GoldenBytes(hex, reinterpret_cast<unsigned char*>(&out[0]), out.size()));
  return out;
}

// The fixed merge that the shared library and the DLL are held to as well.
TEST_F(SplicingTest, GoldenFolderMerge) {
  for (const SplicingGoldenFile& g : kSplicingGoldenBefore) {
    test::WriteFile((g.folder == 's' ? src_ : dst_) + g.name, Bytes(g.hex));
  }
  ASSERT_EQ(kSplicingOk, Run());
  EXPECT_EQ(kSplicingGoldenReport, report_);
  for (const SplicingGoldenFile& g : kSplicingGoldenAfter) {
    SCOPED_TRACE(std::string(1, g.folder) + "/" + g.name);
    EXPECT_EQ(Bytes(g.hex),
              test::ReadFile((g.folder == 's' ? src_ : dst_) + g.name));
  }
}

// Another program adds a message to one history each time the library is
// about to put its merged file in place, as many times as told.
class WritingFileSystem final : public FileSystemWrapper {
 public:
  WritingFileSystem(std::string path, int times)
      : FileSystemWrapper(DefaultFileSystem()),
        path_(std::move(path)),
        times_(times) {}

  // Where files cannot be swapped, the check of the target comes just
  // before its replacement; the other program writes before the check.
  Status Identity(const std::string& path, FileIdentity* id) override {
    if (!SwapsFiles() && test::FileExists(path + ".tmp")) Write(path);
    return base()->Identity(path, id);
  }
  // A swap that finds another program's file swaps it straight back; the
  // other program writes before a swap in, not between the two.
  Status Exchange(const std::string& a, const std::string& b) override {
    if (!swapped_) Write(b);
    swapped_ = !swapped_ && b == path_;
    return base()->Exchange(a, b);
  }
  Status ExchangeUnsynced(const std::string& a, const std::string& b) override {
    Write(b);
    swapped_ = b == path_;
    return base()->ExchangeUnsynced(a, b);
  }
  Status Remove(const std::string& path) override {
    swapped_ = false;
    return base()->Remove(path);
  }

  int written = 0;

 private:
  void Write(const std::string& target) {
    if (target != path_ || written == times_) return;
    ++written;
    test::WriteFile(path_, test::ReadFile(path_) +
                               test::RecordBytes(Msg(kContact, 200 + written,
                                                     "from the other")));
  }

  const std::string path_;
  const int times_;
  bool swapped_ = false;  // the last call swapped a file in for path_
};

TEST_F(SplicingTest, ATargetChangedBeforeItsBatchIsCommittedIsMergedAgain) {
  // The changed contact's new file waits in a batch with the others'; its
  // commit finds another program's message and begins it again, up to
  // three times, without touching the others' outcomes.
  const struct {
    int times;
    std::string line;
  } cases[] = {
      {1, "7 - add messages: 1; filtered messages: 0\r\n"},
      {3, "7 - add messages: 1; filtered messages: 0\r\n"},
      {4, "7 - error: history changed while merging\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.times);
    test::TempDir dir;
    src_ = dir.SubDir("src");
    dst_ = dir.SubDir("dst");
    for (const char* name : {"6", "7", "8"}) {
      test::WriteFile(src_ + name,
                      test::HistoryBytes({Msg(kContact, 100, "source")}));
      test::WriteFile(dst_ + name,
                      test::HistoryBytes({Msg(kContact, 90, "target")}));
    }
    const std::string before = test::ReadFile(dst_ + "7");
    WritingFileSystem fs(dst_ + "7", c.times);
    ASSERT_EQ(kSplicingOk, Run(&fs));
    EXPECT_EQ(c.times, fs.written);
    EXPECT_EQ("6 - add messages: 1; filtered messages: 0\r\n" + c.line +
                  "8 - add messages: 1; filtered messages: 0\r\n\r\n",
              report_);
    // Every message the other program added is there, merged or not.
    std::string theirs = before;
    for (int i = 1; i <= c.times; ++i) {
      theirs += test::RecordBytes(Msg(kContact, 200 + i, "from the other"));
    }
    const std::string now = test::ReadFile(dst_ + "7");
    if (c.times > kMaxRestarts) {
      EXPECT_EQ(theirs, now);
    } else {
      EXPECT_EQ(test::HistoryBytes({Msg(kContact, 90, "target"),
                                    Msg(kContact, 100, "source")}) +
                    theirs.substr(before.size()),
                now);
    }
    EXPECT_FALSE(test::FileExists(dst_ + "7.tmp"));
  }
}

}  // namespace
}  // namespace tovalmere
