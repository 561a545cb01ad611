// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/merge_history_files.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "testing/fault_file_system.h"
#include "testing/status_assert.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::HistoryBytes;
using test::Record;
using test::RecordBytes;

// Runs MergeHistoryFiles on files in a temporary folder and compares what is then on disk, byte
// for byte, with histories put together from single records. A round writes both inputs, merges,
// and checks the status, the MergeResult, the two files and whatever lies beside the target. The
// later tests bring about a wrong time order, missing files, a working file that cannot be
// created, and a failure at one step after another. Rounds of one test share the folder, so what
// one leaves behind is there for the next.
constexpr int32_t kContact = 500;
// The tests pass this as OwnerUinA and kNewOwner as OwnerUinB, so an owner change turns sender 111
// into 222 and leaves kContact's events alone.
constexpr int32_t kOldOwner = 111;
constexpr int32_t kNewOwner = 222;
// A whole number, so that the fractions Hour adds count from midnight.
constexpr double kDay = 40000;

// Times are in days: Hour(14.5) is 40000 + 14.5 / 24, half past two in the afternoon. Cases where
// only the order matters use bare numbers such as 1 and 2 instead.
double Hour(double h) { return kDay + h / 24; }

// A record whose text is stored scrambled for its sender, as in a history.
Record Rec(int32_t sender, double time, const std::string& plain = "text",
           int32_t msg_type = 4) {
  std::string stored = plain;
  ScrambleText(&stored[0], stored.size(), sender);
  return {1, sender, time, msg_type, stored};
}
// The same event with its text scrambled for another sender.
Record Resent(int32_t sender, double time, const std::string& plain) {
  return Rec(sender, time, plain);
}
// An untimed event as the merge writes it: fitted time, MsgType 4.
Record Fitted(Record r, double time) {
  r.time = time;
  r.msg_type = 4;
  return r;
}
// The same event with another EventClass.
Record OfClass(Record r, uint8_t event_class) {
  r.event_class = event_class;
  return r;
}
double HoursEarlier(double t, int hours) {
  for (int i = 0; i < hours; ++i) t -= kOneHour;
  return t;
}

// Source and target have the same file name, 500, in two folders, so the target's folder can be
// searched for leftovers without meeting the source.
class MergeTest : public ::testing::Test {
 protected:
  MergeTest()
      : source_(dir_.SubDir("from") + std::to_string(kContact)),
        target_(dir_.SubDir("to") + std::to_string(kContact)) {}

  // Passes no backup list; a backup the merge keeps is found by looking in the folder instead.
  Status Merge(FileSystem* fs, THistPairInfo* info, MergeResult* result) {
    return MergeHistoryFiles(fs, source_, target_, info, result);
  }

  // What lies in the target's folder besides the target.
  std::vector<std::string> LeftBeside() {
    std::vector<std::string> names;
    // Goes through fs_ even when the merge ran on a FaultFileSystem, so that looking does not use
    // up a counted step or meet the planned failure.
    fs_->List(dir_.File("to") + test::Sep(), &names);
    std::vector<std::string> left;
    for (const std::string& n : names) {
      if (n != "." && n != ".." && n != std::to_string(kContact))
        left.push_back(n);
    }
    return left;
  }

  FileSystem* fs_ = DefaultFileSystem();
  test::TempDir dir_;
  // Must stay below dir_: members are initialized in the order of declaration, and both paths are
  // made from dir_.
  std::string source_, target_;
};

TEST_F(MergeTest, Cases) {
  const std::string junk = "\x01\x02\x03";
  std::string cut = RecordBytes(Rec(kContact, 0.5, "cut"));
  cut.pop_back();
  const Record untimed_t = Rec(kContact, Hour(14.5), "late", 6);
  const Record untimed_s = Rec(kContact, Hour(15.5), "first", 6);
  // Where an untimed event stored at 14:30 between 10:00 and 12:00 lands.
  const double fitted_1130 = HoursEarlier(Hour(14.5), 3);
  const Record untimed_late = Rec(kContact, Hour(14.5), "late", 6);
  const Record untimed_s2 = Rec(kContact, Hour(14.5), "s", 6);
  const std::string itself = HistoryBytes(
      {Rec(kContact, 1, "ok"), Rec(kContact, 1, "ok"), Rec(kNewOwner, 1, "ok"),
       Rec(kContact, 2, "a"), Rec(kContact, 3, "b"), Rec(kContact, 3, "b")});

  struct Case {
    const char* name;
    std::string source, target;
    bool owners_differ;
    std::string want;
    int added, filtered;
    // The target held bytes that are no complete event: its old content is
    // kept beside it.
    bool backup = false;
  } cases[] = {
      {"same events", HistoryBytes({Rec(kContact, 1), Rec(kOldOwner, 2, "x")}),
       HistoryBytes({Rec(kContact, 1), Rec(kNewOwner, 2, "x")}), true,
       HistoryBytes({Rec(kContact, 1), Rec(kNewOwner, 2, "x")}), 0, 2},
      {"source later: appended",
       HistoryBytes({Rec(kContact, 5), Rec(kContact, 6)}),
       HistoryBytes({Rec(kContact, 1), Rec(kNewOwner, 2)}), false,
       HistoryBytes({Rec(kContact, 1), Rec(kNewOwner, 2), Rec(kContact, 5),
                     Rec(kContact, 6)}),
       2, 0},
      {"interleaved",
       HistoryBytes({Rec(kContact, 1), Rec(kContact, 3), Rec(kContact, 5)}),
       HistoryBytes({Rec(kNewOwner, 2), Rec(kNewOwner, 4)}), false,
       HistoryBytes({Rec(kContact, 1), Rec(kNewOwner, 2), Rec(kContact, 3),
                     Rec(kNewOwner, 4), Rec(kContact, 5)}),
       3, 0},
      {"equal time, other text: added after the target's",
       HistoryBytes({Rec(kContact, 2, "other")}),
       HistoryBytes({Rec(kContact, 1), Rec(kContact, 2, "mine")}), false,
       HistoryBytes({Rec(kContact, 1), Rec(kContact, 2, "mine"),
                     Rec(kContact, 2, "other")}),
       1, 0},
      {"equal time and text, other sender",
       HistoryBytes({Rec(kContact, 2, "ok"), Rec(kOldOwner, 4, "x")}),
       HistoryBytes({Rec(kNewOwner, 2, "ok"), Rec(kNewOwner, 4, "x")}), false,
       HistoryBytes({Rec(kNewOwner, 2, "ok"), Rec(kContact, 2, "ok"),
                     Rec(kNewOwner, 4, "x"), Rec(kOldOwner, 4, "x")}),
       2, 0},
      {"equal time and text, other class",
       HistoryBytes({OfClass(Rec(kContact, 2, "ok"), 2)}),
       HistoryBytes({Rec(kContact, 2, "ok")}), false,
       HistoryBytes(
           {Rec(kContact, 2, "ok"), OfClass(Rec(kContact, 2, "ok"), 2)}),
       1, 0},
      {"equal time, a text that only begins the same",
       HistoryBytes({Rec(kContact, 2, "ok"), Rec(kContact, 3, "okay")}),
       HistoryBytes({Rec(kContact, 2, "okay"), Rec(kContact, 3, "ok")}), false,
       HistoryBytes({Rec(kContact, 2, "okay"), Rec(kContact, 2, "ok"),
                     Rec(kContact, 3, "ok"), Rec(kContact, 3, "okay")}),
       2, 0},
      {"the same messages in another order within their time",
       HistoryBytes({Rec(kContact, 3, "a"), Rec(kOldOwner, 3, "b"),
                     Rec(kContact, 3, "c")}),
       HistoryBytes({Rec(kContact, 3, "c"), Rec(kNewOwner, 3, "b"),
                     Rec(kContact, 3, "a")}),
       true,
       HistoryBytes({Rec(kContact, 3, "c"), Rec(kNewOwner, 3, "b"),
                     Rec(kContact, 3, "a")}),
       0, 3},
      {"a repeat in the source, once in the target",
       HistoryBytes({Rec(kContact, 3, "ok"), Rec(kContact, 3, "ok")}),
       HistoryBytes({Rec(kContact, 3, "ok")}), false,
       HistoryBytes({Rec(kContact, 3, "ok"), Rec(kContact, 3, "ok")}), 1, 1},
      {"a repeat in the target, once in the source",
       HistoryBytes({Rec(kContact, 3, "ok")}),
       HistoryBytes({Rec(kContact, 3, "ok"), Rec(kContact, 3, "ok")}), false,
       HistoryBytes({Rec(kContact, 3, "ok"), Rec(kContact, 3, "ok")}), 0, 1},
      {"owner change within a time",
       HistoryBytes({Rec(kOldOwner, 3, "hi"), Rec(kOldOwner, 3, "new"),
                     Rec(kContact, 3, "hi")}),
       HistoryBytes({Rec(kNewOwner, 3, "hi")}), true,
       HistoryBytes({Rec(kNewOwner, 3, "hi"), Resent(kNewOwner, 3, "new"),
                     Rec(kContact, 3, "hi")}),
       2, 1},
      {"no owner change: the old owner's message is another sender's",
       HistoryBytes({Rec(kOldOwner, 3, "hi")}),
       HistoryBytes({Rec(kNewOwner, 3, "hi")}), false,
       HistoryBytes({Rec(kNewOwner, 3, "hi"), Rec(kOldOwner, 3, "hi")}), 1, 0},
      {"runs of one time at the start, middle and end of both",
       HistoryBytes({Rec(kContact, 1, "s1"), Rec(kContact, 1, "same"),
                     Rec(kContact, 2, "x"), Rec(kContact, 3, "m"),
                     Rec(kContact, 3, "s3"), Rec(kContact, 5, "e"),
                     Rec(kContact, 5, "s5")}),
       HistoryBytes({Rec(kContact, 1, "same"), Rec(kContact, 1, "t1"),
                     Rec(kContact, 3, "t3"), Rec(kContact, 3, "m"),
                     Rec(kContact, 4, "y"), Rec(kContact, 5, "t5"),
                     Rec(kContact, 5, "e")}),
       false,
       HistoryBytes({Rec(kContact, 1, "same"), Rec(kContact, 1, "t1"),
                     Rec(kContact, 1, "s1"), Rec(kContact, 2, "x"),
                     Rec(kContact, 3, "t3"), Rec(kContact, 3, "m"),
                     Rec(kContact, 3, "s3"), Rec(kContact, 4, "y"),
                     Rec(kContact, 5, "t5"), Rec(kContact, 5, "e"),
                     Rec(kContact, 5, "s5")}),
       4, 3},
      // Both untimed events are fitted to 11:30: the target's stands for the
      // source's ordinary event of that time and text, the source's own is
      // added after it.
      {"untimed events fitted to a time both hold",
       HistoryBytes({Rec(kContact, Hour(10)),
                     Rec(kContact, fitted_1130, "late"), untimed_s2,
                     Rec(kContact, Hour(12))}),
       HistoryBytes(
           {Rec(kContact, Hour(10)), untimed_late, Rec(kContact, Hour(12))}),
       false,
       HistoryBytes({Rec(kContact, Hour(10)), Fitted(untimed_late, fitted_1130),
                     Fitted(untimed_s2, fitted_1130), Rec(kContact, Hour(12))}),
       1, 3},
      {"a history into a copy of itself", itself, itself, false, itself, 0, 6},
      {"two source events at one time",
       HistoryBytes({Rec(kContact, 3, "p"), Rec(kOldOwner, 3, "q")}),
       HistoryBytes({Rec(kContact, 1), Rec(kContact, 5)}), false,
       HistoryBytes({Rec(kContact, 1), Rec(kContact, 3, "p"),
                     Rec(kOldOwner, 3, "q"), Rec(kContact, 5)}),
       2, 0},
      {"two target events at the source's time",
       HistoryBytes({Rec(kContact, 3, "s")}),
       HistoryBytes({Rec(kContact, 3, "t1"), Rec(kNewOwner, 3, "t2")}), false,
       HistoryBytes({Rec(kContact, 3, "t1"), Rec(kNewOwner, 3, "t2"),
                     Rec(kContact, 3, "s")}),
       1, 0},
      {"empty source", "", HistoryBytes({Rec(kContact, 1), Rec(kNewOwner, 2)}),
       false, HistoryBytes({Rec(kContact, 1), Rec(kNewOwner, 2)}), 0, 0},
      {"empty target", HistoryBytes({Rec(kContact, 1), Rec(kOldOwner, 2)}), "",
       false, HistoryBytes({Rec(kContact, 1), Rec(kOldOwner, 2)}), 2, 0},
      {"owner change",
       HistoryBytes({Rec(kOldOwner, 1, "mine"), Rec(kContact, 2, "theirs")}),
       HistoryBytes({Rec(kOldOwner, 3, "kept")}), true,
       HistoryBytes({Resent(kNewOwner, 1, "mine"), Rec(kContact, 2, "theirs"),
                     Rec(kOldOwner, 3, "kept")}),
       2, 0},
      {"no owner change unless asked",
       HistoryBytes({Rec(kOldOwner, 1, "mine")}), "", false,
       HistoryBytes({Rec(kOldOwner, 1, "mine")}), 1, 0},
      // Fitted between 10:00 and 12:00: whole hours back from 14:30. Read by
      // its stored time the target would be out of order. The stray bytes in
      // front show that fitting starts at the previous event's Marker; those
      // before 13:00 are dropped like any.
      {"untimed target event, nothing added",
       HistoryBytes({Rec(kContact, Hour(10))}),
       junk + RecordBytes(Rec(kContact, Hour(10))) + RecordBytes(untimed_t) +
           RecordBytes(Rec(kContact, Hour(12))) + junk +
           RecordBytes(Rec(kNewOwner, Hour(13))),
       false,
       HistoryBytes({Rec(kContact, Hour(10)),
                     Fitted(untimed_t, HoursEarlier(Hour(14.5), 3)),
                     Rec(kContact, Hour(12)), Rec(kNewOwner, Hour(13))}),
       0, 1, true},
      {"untimed first source event",
       HistoryBytes({untimed_s, Rec(kContact, Hour(12))}),
       HistoryBytes({Rec(kNewOwner, Hour(13))}), false,
       HistoryBytes({Fitted(untimed_s, HoursEarlier(Hour(15.5), 4)),
                     Rec(kContact, Hour(12)), Rec(kNewOwner, Hour(13))}),
       2, 0},
      // A record cut short ends the target's events, whatever its time.
      {"damaged target tail", HistoryBytes({Rec(kContact, 2)}),
       HistoryBytes({Rec(kContact, 1)}) + cut, false,
       HistoryBytes({Rec(kContact, 1), Rec(kContact, 2)}), 1, 0, true},
      {"damaged source tail", HistoryBytes({Rec(kContact, 2)}) + cut,
       HistoryBytes({Rec(kContact, 1)}), false,
       HistoryBytes({Rec(kContact, 1), Rec(kContact, 2)}), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(source_, c.source);
    test::WriteFile(target_, c.target);
    THistPairInfo info{};
    info.OwnersDiffer = c.owners_differ;
    info.OwnerUinA = kOldOwner;
    info.OwnerUinB = kNewOwner;
    info.AddedCount = info.FilteredCount = 77;  // counts start afresh
    MergeResult result = TargetOutOfOrder;
    Status s = Merge(fs_, &info, &result);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(MergeOk, result);
    EXPECT_EQ(c.want, test::ReadFile(target_));
    EXPECT_EQ(c.source, test::ReadFile(source_));
    EXPECT_EQ(c.added, info.AddedCount);
    EXPECT_EQ(c.filtered, info.FilteredCount);
    if (c.backup) {
      const std::string bak = target_ + ".bak";
      EXPECT_EQ(std::vector<std::string>{std::to_string(kContact) + ".bak"},
                LeftBeside());
      EXPECT_EQ(c.target, test::ReadFile(bak));
      ASSERT_OK(fs_->Remove(bak));
    }
    EXPECT_TRUE(LeftBeside().empty());
  }
}

TEST_F(MergeTest, FileOutOfOrderIsNamedAndNothingReplaced) {
  const std::string ordered =
      HistoryBytes({Rec(kContact, 1), Rec(kContact, 4)});
  const std::string third_early =
      HistoryBytes({Rec(kContact, 2), Rec(kContact, 3), Rec(kContact, 2.5),
                    Rec(kContact, 5)});
  struct Case {
    const char* name;
    std::string source, target;
    MergeResult want;
  } cases[] = {
      {"source out of order at its third event", third_early, ordered,
       SourceOutOfOrder},
      {"target out of order", ordered, third_early, TargetOutOfOrder},
      {"source out of order after its run at a time the target holds",
       HistoryBytes(
           {Rec(kContact, 3, "a"), Rec(kContact, 3, "b"), Rec(kContact, 2)}),
       HistoryBytes({Rec(kContact, 3, "a")}), SourceOutOfOrder},
      {"target out of order after its run at a time the source holds",
       HistoryBytes({Rec(kContact, 3, "a")}),
       HistoryBytes(
           {Rec(kContact, 3, "a"), Rec(kContact, 3, "b"), Rec(kContact, 2)}),
       TargetOutOfOrder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(source_, c.source);
    test::WriteFile(target_, c.target);
    THistPairInfo info{};
    MergeResult result = MergeOk;
    ASSERT_TRUE(Merge(fs_, &info, &result).ok());
    EXPECT_EQ(c.want, result);
    EXPECT_EQ(c.source, test::ReadFile(source_));
    EXPECT_EQ(c.target, test::ReadFile(target_));
    EXPECT_EQ(std::vector<std::string>{"500.tmp"}, LeftBeside());
  }

  // The next pass starts its working file empty.
  test::WriteFile(source_, HistoryBytes({Rec(kContact, 1), Rec(kContact, 4)}));
  test::WriteFile(target_, HistoryBytes({Rec(kContact, 2), Rec(kContact, 3)}));
  THistPairInfo info{};
  MergeResult result = TargetOutOfOrder;
  ASSERT_TRUE(Merge(fs_, &info, &result).ok());
  EXPECT_EQ(MergeOk, result);
  EXPECT_EQ(HistoryBytes({Rec(kContact, 1), Rec(kContact, 2), Rec(kContact, 3),
                          Rec(kContact, 4)}),
            test::ReadFile(target_));
  EXPECT_TRUE(LeftBeside().empty());
}

TEST_F(MergeTest, FilesThatCannotBeOpenedAreReported) {
  const std::string events = HistoryBytes({Rec(kContact, 1)});
  THistPairInfo info{};
  MergeResult result = MergeOk;

  test::WriteFile(target_, events);
  // The source is opened before the working file is created, so nothing may appear beside the
  // target.
  EXPECT_FALSE(Merge(fs_, &info, &result).ok());  // no source
  EXPECT_EQ(events, test::ReadFile(target_));
  EXPECT_TRUE(LeftBeside().empty());

  test::WriteFile(source_, events);
  // A target that does not exist is a failure, unlike one that is there but empty: neither it nor
  // a working file may come into being.
  const std::string other_target = dir_.File("to") + test::Sep() + "501";
  EXPECT_FALSE(
      MergeHistoryFiles(fs_, source_, other_target, &info, &result).ok());
  EXPECT_FALSE(test::FileExists(other_target));
  EXPECT_FALSE(test::FileExists(other_target + ".tmp"));
}

TEST_F(MergeTest, WorkingFileThatCannotBeCreatedLeavesTheTargetAlone) {
  if (test::ReadOnlyIsIgnoredByHost(dir_)) {
    GTEST_SKIP() << "this host lets the process write read-only files";
  }
  const std::string events = HistoryBytes({Rec(kContact, 1)});
  test::WriteFile(source_, HistoryBytes({Rec(kContact, 2)}));
  test::WriteFile(target_, events);
  test::WriteFile(target_ + ".tmp", "not ours");
  // Done after the content is written, which could not be put in otherwise. The merge then fails
  // at creating its working file and must leave this one's content as it is.
  test::MakeReadOnly(target_ + ".tmp");
  THistPairInfo info{};
  MergeResult result = MergeOk;
  EXPECT_FALSE(Merge(fs_, &info, &result).ok());
  EXPECT_EQ(events, test::ReadFile(target_));
  EXPECT_EQ("not ours", test::ReadFile(target_ + ".tmp"));
}

TEST_F(MergeTest, EveryFailingStepLeavesBothFilesAsTheyWere) {
  const std::string source = HistoryBytes(
      {Rec(kOldOwner, Hour(1), "a"), Rec(kContact, Hour(3)),
       Rec(kContact, Hour(3), "dup"), Rec(kContact, Hour(9), "u", 6)});
  const std::string target =
      HistoryBytes({Rec(kContact, Hour(2)), Rec(kContact, Hour(3), "dup"),
                    Rec(kNewOwner, Hour(8))});
  const std::string merged =
      HistoryBytes({Resent(kNewOwner, Hour(1), "a"), Rec(kContact, Hour(2)),
                    Rec(kContact, Hour(3), "dup"), Rec(kContact, Hour(3)),
                    Rec(kNewOwner, Hour(8)),
                    Fitted(Rec(kContact, Hour(9), "u", 6), Hour(9))});
  test::FaultFileSystem fs(DefaultFileSystem());
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing step " + std::to_string(n));
    test::WriteFile(source_, source);
    test::WriteFile(target_, target);
    THistPairInfo info{};
    info.OwnersDiffer = true;
    info.OwnerUinA = kOldOwner;
    info.OwnerUinB = kNewOwner;
    MergeResult result = TargetOutOfOrder;
    fs.FailAt(test::Step::kAny, n);
    Status s = Merge(&fs, &info, &result);
    EXPECT_EQ(source, test::ReadFile(source_));
    if (s.ok() && fs.fired()) {
      // A step after the merged file was in place failed: closing it, or
      // removing the old one swapped out, which then stays whole under the
      // working file's name.
      const std::string& failed = fs.failed_step();
      EXPECT_TRUE(failed == "remove " + target_ + ".tmp" ||
                  failed == "close " + target_ + ".tmp")
          << failed;
      EXPECT_EQ(merged, test::ReadFile(target_));
      if (test::FileExists(target_ + ".tmp")) {
        EXPECT_EQ(target, test::ReadFile(target_ + ".tmp"));
        test::RemoveFile(target_ + ".tmp");
      }
      continue;
    }
    EXPECT_TRUE(LeftBeside().empty());
    if (!fs.fired()) {
      ASSERT_TRUE(s.ok()) << s.ToString();
      EXPECT_EQ(MergeOk, result);
      EXPECT_EQ(merged, test::ReadFile(target_));
      EXPECT_GT(n, 7);
      break;
    }
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(target, test::ReadFile(target_));
  }
}

}  // namespace
}  // namespace tovalmere
