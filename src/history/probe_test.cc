// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/probe.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/hist_event.h"
#include "testing/fault_file_system.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::HistoryBytes;
using test::Record;
using test::RecordBytes;

// Writes small histories to temporary folders and checks the kind and owner the probes report for
// them. From makes records that differ in sender, time and text; the file's name gives the
// contact, so a record from another sender stands for one the owner sent. The single-file tests
// cover whole, cut-short and unreadable input, and the pair tests cover how two results are
// combined.
Record From(int32_t sender, double time, std::string text = "ab") {
  return {1, sender, time, 4, text};
}

TEST(ProbeHistoryFileTest, KindAndOwner) {
  std::vector<Record> ten_incoming;
  for (int i = 0; i < 10; ++i)
    ten_incoming.push_back(From(123, i, std::string(i, 'x')));
  std::vector<Record> late_owner = ten_incoming;
  late_owner.push_back(From(555, 20));
  late_owner.push_back(From(666, 21));
  std::string cut_owner = RecordBytes(From(555, 2, "hello"));
  cut_owner.resize(cut_owner.size() - 1);
  // A Marker with a TextLen no record can carry cannot be read whole.
  std::string bad_len = test::Le32(-1) + std::string(1, '\1') +
                        test::Le32(555) + std::string(24, '\0') +
                        test::Le32(kMaxTextLen + 1);

  struct Case {
    const char* name;
    std::string file_name;
    std::string bytes;
    int32_t kind, owner;
  } cases[] = {
      {"first event outgoing", "123",
       HistoryBytes({From(555, 1), From(123, 2)}), -1, 555},
      {"incoming only", "123", HistoryBytes({From(123, 1), From(123, 2)}), -1,
       0},
      {"owner after ten incoming", "123", HistoryBytes(late_owner), -1, 555},
      {"leading zeros name the same contact", "0123",
       HistoryBytes({From(123, 1), From(9, 2)}), -1, 9},
      {"name with an extension", "123.old",
       HistoryBytes({From(123, 1), From(9, 2)}), -1, 9},
      {"owner 0 outgoing", "123", HistoryBytes({From(0, 1), From(9, 2)}), -1,
       0},
      {"only the kind", "123", test::Le32(-1), -1, 0},
      {"outgoing event cut short", "123", RecordBytes(From(123, 1)) + cut_owner,
       -1, 0},
      {"fixed part cut short", "123",
       RecordBytes(From(123, 1)) + cut_owner.substr(0, 30), -1, 0},
      {"TextLen out of range", "123",
       RecordBytes(From(123, 1)) + bad_len + RecordBytes(From(7, 3)), -1, 0},
      {"protected", "123", test::Le32(-3) + RecordBytes(From(555, 1)), -3, 0},
      // A reader finds a record after the damage: a history whose owner is
      // not known.
      {"damaged at its start", "123", test::Le32(7) + RecordBytes(From(555, 1)),
       -1, 0},
      {"not a history", "123", test::Le32(7) + std::string(60, 'x'), 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.File(c.file_name);
    test::WriteFile(path, c.bytes);
    int32_t kind = 99, owner = 99;
    Status s = ProbeHistoryFile(DefaultFileSystem(), path, &kind, &owner);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(c.kind, kind);
    EXPECT_EQ(c.owner, owner);
    EXPECT_EQ(c.bytes, test::ReadFile(path));
  }
}

TEST(ProbeHistoryFileTest, FilesThatCannotBeProbed) {
  test::TempDir dir;
  // Three of a Marker's four bytes: too few for a kind, which must stay 0.
  test::WriteFile(dir.File("3"), std::string("\xFF\xFF\xFF", 3));
  test::WriteFile(dir.File("0"), "");
  for (const char* name : {"missing", "3", "0"}) {
    SCOPED_TRACE(name);
    int32_t kind = 99, owner = 99;
    EXPECT_FALSE(
        ProbeHistoryFile(DefaultFileSystem(), dir.File(name), &kind, &owner)
            .ok());
    EXPECT_EQ(0, kind);
    EXPECT_EQ(0, owner);
  }

  // A failed read is not an owner-less history.
  const std::string path = dir.File("123");
  // Read without a failure, this file gives owner 555, so the 0 expected below shows that the
  // failure was noticed.
  test::WriteFile(path, HistoryBytes({From(555, 1)}));
  test::FaultFileSystem fs(DefaultFileSystem());
  fs.FailAt(test::Step::kRead, 1);
  int32_t kind = 0, owner = 0;
  EXPECT_FALSE(ProbeHistoryFile(&fs, path, &kind, &owner).ok());
  // Makes sure the injected failure took place and the probe did not fail for some other reason.
  EXPECT_TRUE(fs.fired());
  EXPECT_EQ(0, owner);
}

TEST(ProbeHistoryFileTest, ReadOnlyFileCannotBeOpened) {
  test::TempDir dir;
  // Where the host ignores the read-only mark, the open would succeed and the test would prove
  // nothing.
  if (test::ReadOnlyIsIgnoredByHost(dir)) {
    GTEST_SKIP() << "this host lets the process write read-only files";
  }
  const std::string path = dir.File("123");
  test::WriteFile(path, HistoryBytes({From(555, 1)}));
  test::MakeReadOnly(path);
  int32_t kind = 0, owner = 0;
  EXPECT_FALSE(ProbeHistoryFile(DefaultFileSystem(), path, &kind, &owner).ok());
}

TEST(ProbeHistoryPairTest, OwnersDifferOnlyWhenBothAreKnown) {
  struct Case {
    int32_t owner_a, owner_b;
    bool differ;
  } cases[] = {
      {0, 5, false}, {5, 0, false}, {0, 0, false}, {5, 5, false}, {5, 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.owner_a) + " and " +
                 std::to_string(c.owner_b));
    test::TempDir dir;
    // Owner 0 is written as a file of incoming events only.
    const std::string a = dir.SubDir("a") + "10", b = dir.SubDir("b") + "10";
    // The contact is 10. Owner 5 gives the senders 10 and 5; owner 0 gives 10 twice, which leaves
    // the owner unidentified.
    test::WriteFile(
        a, HistoryBytes({From(10, 1), From(c.owner_a ? c.owner_a : 10, 2)}));
    test::WriteFile(b, HistoryBytes({From(c.owner_b ? c.owner_b : 10, 1)}));
    THistPairInfo info{};
    // Values other than zero, so that a probe clearing the counts would show.
    info.AddedCount = 3;
    info.FilteredCount = 4;
    ASSERT_TRUE(ProbeHistoryPair(DefaultFileSystem(), a, b, &info).ok());
    EXPECT_EQ(-1, info.KindA);
    EXPECT_EQ(-1, info.KindB);
    EXPECT_EQ(c.owner_a, info.OwnerUinA);
    EXPECT_EQ(c.owner_b, info.OwnerUinB);
    EXPECT_EQ(c.differ, info.OwnersDiffer);
    EXPECT_EQ(3, info.AddedCount);  // the merge's fields are not the probe's
    EXPECT_EQ(4, info.FilteredCount);
  }
}

TEST(ProbeHistoryPairTest, EitherFileMissingFails) {
  test::TempDir dir;
  // Four bytes are enough for a protected file to be probed well, so the failures below come from
  // the missing file alone.
  test::WriteFile(dir.File("10"), test::Le32(-3));
  THistPairInfo info{};
  EXPECT_FALSE(ProbeHistoryPair(DefaultFileSystem(), dir.File("10"),
                                dir.File("11"), &info)
                   .ok());
  EXPECT_EQ(-3, info.KindA);
  EXPECT_FALSE(ProbeHistoryPair(DefaultFileSystem(), dir.File("11"),
                                dir.File("10"), &info)
                   .ok());
  // The first call left KindB at 0 for the missing file, so -3 shows that b was probed here even
  // though a had already failed.
  EXPECT_EQ(-3, info.KindB);
}

}  // namespace
}  // namespace tovalmere
