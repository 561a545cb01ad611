// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/renum.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "platform/file_system_wrapper.h"
#include "testing/fault_file_system.h"
#include "testing/host_calls.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::HistoryBytes;
using test::Record;

// A record whose text is stored scrambled for its sender, as in a history.
Record Rec(int32_t sender, double time, const std::string& plain = "text") {
  std::string stored = plain;
  ScrambleText(&stored[0], stored.size(), sender);
  return {1, sender, time, 4, stored};
}

class RenumTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
  std::string a_ = dir_.File("123");
  std::string b_ = dir_.File("456");
};

TEST_F(RenumTest, ContactEventsTakeTheTargetsNumber) {
  const std::string a =
      HistoryBytes({Rec(123, 1, "hello"), Rec(777, 2, "owner's own"),
                    Rec(123, 3, "same time as one of b"), Rec(123, 3, "b3")});
  const std::string b = HistoryBytes({Rec(456, 3, "b3"), Rec(777, 4, "b4")});
  test::WriteFile(a_, a);
  test::WriteFile(b_, b);
  EXPECT_EQ(TOVALMERE_RENUM_OK, test::HostRenum(DefaultFileSystem(), a_, b_));
  // "b3" under b's number is b's own message: only the other one of that
  // time is added, after b's.
  EXPECT_EQ(
      HistoryBytes({Rec(456, 1, "hello"), Rec(777, 2, "owner's own"),
                    Rec(456, 3, "b3"), Rec(456, 3, "same time as one of b"),
                    Rec(777, 4, "b4")}),
      test::ReadFile(b_));
  EXPECT_EQ(a, test::ReadFile(a_));
  EXPECT_EQ((std::vector<std::string>{"123", "456"}), dir_.Names());
}

TEST_F(RenumTest, NumbersComeFromTheNames) {
  struct Case {
    const char* name;
    std::string name_a, name_b;
    std::vector<Record> a, want_b;
  } cases[] = {
      {"an extension after the number",
       "123.old",
       "456",
       {Rec(123, 1, "hi"), Rec(5, 2, "owner")},
       {Rec(456, 1, "hi"), Rec(5, 2, "owner"), Rec(456, 9)}},
      {"source name without a number",
       "abc",
       "456",
       {Rec(0, 1, "zero"), Rec(123, 2, "kept")},
       {Rec(456, 1, "zero"), Rec(123, 2, "kept"), Rec(456, 9)}},
      {"target name without a number",
       "123",
       "x",
       {Rec(123, 1, "hi")},
       {Rec(0, 1, "hi"), Rec(456, 9)}},
      {"one number for both",
       "123",
       "123.bak",
       {Rec(123, 1, "hi")},
       {Rec(123, 1, "hi"), Rec(456, 9)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string a = dir.File(c.name_a), b = dir.File(c.name_b);
    test::WriteFile(a, HistoryBytes(c.a));
    test::WriteFile(b, HistoryBytes({Rec(456, 9)}));
    EXPECT_EQ(TOVALMERE_RENUM_OK, test::HostRenum(DefaultFileSystem(), a, b));
    EXPECT_EQ(HistoryBytes(c.want_b), test::ReadFile(b));
  }
}

TEST_F(RenumTest, FilesOutOfOrderAreRewrittenAndMergedAgain) {
  test::WriteFile(a_, HistoryBytes({Rec(123, 2, "x"), Rec(123, 1, "y")}));
  test::WriteFile(b_, HistoryBytes({Rec(456, 5, "p"), Rec(456, 3, "q")}));
  EXPECT_EQ(TOVALMERE_RENUM_OK, test::HostRenum(DefaultFileSystem(), a_, b_));
  EXPECT_EQ(HistoryBytes({Rec(123, 1 - kOneHour, "x"), Rec(123, 1, "y")}),
            test::ReadFile(a_));
  EXPECT_EQ(HistoryBytes({Rec(456, 1 - kOneHour, "x"), Rec(456, 1, "y"),
                          Rec(456, 3 - kOneHour, "p"), Rec(456, 3, "q")}),
            test::ReadFile(b_));
  // Each rewrite gave an event another time: the stored times stay in the
  // backups.
  EXPECT_EQ((std::vector<std::string>{"123", "123.bak", "456", "456.bak"}),
            dir_.Names());
  EXPECT_EQ(HistoryBytes({Rec(123, 2, "x"), Rec(123, 1, "y")}),
            test::ReadFile(a_ + ".bak"));
  EXPECT_EQ(HistoryBytes({Rec(456, 5, "p"), Rec(456, 3, "q")}),
            test::ReadFile(b_ + ".bak"));
}

TEST_F(RenumTest, FilesOfOtherKindsAreLeftAlone) {
  const std::string history = HistoryBytes({Rec(123, 1)});
  const std::string protected_file = test::Le32(-3) + history;
  // No record a reader could find in it.
  const std::string foreign = test::Le32(7) + std::string(60, 'x');
  struct Case {
    const char* name;
    std::string a, b;
  } cases[] = {
      {"protected source", protected_file, history},
      {"protected target", history, protected_file},
      {"source not a history", foreign, history},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(a_, c.a);
    test::WriteFile(b_, c.b);
    EXPECT_EQ(TOVALMERE_RENUM_OK, test::HostRenum(DefaultFileSystem(), a_, b_));
    EXPECT_EQ(c.a, test::ReadFile(a_));
    EXPECT_EQ(c.b, test::ReadFile(b_));
    EXPECT_EQ((std::vector<std::string>{"123", "456"}), dir_.Names());
  }
}

// First four bytes that are no Marker before records a reader finds: a
// history damaged at its start, folded as any history with damage. The
// damaged head of the target is left out and kept in its backup.
TEST_F(RenumTest, HistoriesDamagedAtTheirStartAreFolded) {
  const std::string first = test::RecordBytes(Rec(456, 1, "lost"));
  const std::string b = std::string(1, '\0') + first.substr(1) +
                        HistoryBytes({Rec(456, 3, "b3"), Rec(777, 4, "b4")});
  const std::string a = std::string("\0\xFF\xFF\xFF", 4) +
                        HistoryBytes({Rec(123, 2, "a2")}).substr(4) +
                        HistoryBytes({Rec(123, 5, "a5")});
  test::WriteFile(a_, a);
  test::WriteFile(b_, b);
  EXPECT_EQ(TOVALMERE_RENUM_OK, test::HostRenum(DefaultFileSystem(), a_, b_));
  EXPECT_EQ(
      HistoryBytes({Rec(456, 3, "b3"), Rec(777, 4, "b4"), Rec(456, 5, "a5")}),
      test::ReadFile(b_));
  EXPECT_EQ(a, test::ReadFile(a_)) << "the source is only read";
  EXPECT_EQ((std::vector<std::string>{"123", "456", "456.bak"}), dir_.Names());
  EXPECT_EQ(b, test::ReadFile(b_ + ".bak"));
}

TEST_F(RenumTest, MissingOrShortFilesGive98) {
  const std::string history = HistoryBytes({Rec(123, 1)});
  const std::string kNone = "(none)";
  struct Case {
    const char* name;
    std::string a, b;
  } cases[] = {
      {"no source", kNone, history},
      {"no target", history, kNone},
      {"source of three bytes", "\xFF\xFF\xFF", history},
      {"empty target", history, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string a = dir.File("123"), b = dir.File("456");
    if (c.a != kNone) test::WriteFile(a, c.a);
    if (c.b != kNone) test::WriteFile(b, c.b);
    EXPECT_EQ(TOVALMERE_RENUM_NO_FILE,
              test::HostRenum(DefaultFileSystem(), a, b));
    if (c.a != kNone) {
      EXPECT_EQ(c.a, test::ReadFile(a));
    }
    if (c.b != kNone) {
      EXPECT_EQ(c.b, test::ReadFile(b));
    }
    // Nothing made beside them.
    EXPECT_EQ(size_t{1} + (c.a != kNone && c.b != kNone), dir.Names().size());
  }
}

TEST_F(RenumTest, ReadOnlyTargetGives98) {
  if (test::ReadOnlyIsIgnoredByHost(dir_)) {
    GTEST_SKIP() << "this host lets the process write read-only files";
  }
  const std::string b = HistoryBytes({Rec(456, 2)});
  test::WriteFile(a_, HistoryBytes({Rec(123, 1)}));
  test::WriteFile(b_, b);
  test::MakeReadOnly(b_);
  EXPECT_EQ(TOVALMERE_RENUM_NO_FILE,
            test::HostRenum(DefaultFileSystem(), a_, b_));
  EXPECT_EQ(b, test::ReadFile(b_));
}

// Puts the source out of order again each time a rewrite has put it in
// order, as another program writing the file might.
class DisorderingFileSystem final : public FileSystemWrapper {
 public:
  DisorderingFileSystem(std::string path, std::string bytes)
      : FileSystemWrapper(DefaultFileSystem()),
        path_(std::move(path)),
        bytes_(std::move(bytes)) {}

  Status Create(const std::string& path,
                std::unique_ptr<RawFile>* file) override {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".tmp") == 0)
      ++merges;
    return base()->Create(path, file);
  }
  // The rewrite puts its working file in place by a swap where it can, or
  // by a replacement.
  Status Replace(const std::string& from, const std::string& to) override {
    return Disorder(from, to, base()->Replace(from, to));
  }
  Status Exchange(const std::string& a, const std::string& b) override {
    return Disorder(a, b, base()->Exchange(a, b));
  }

  int merges = 0;
  int rewrites = 0;

 private:
  Status Disorder(const std::string& from, const std::string& to,
                  const Status& s) {
    if (s.ok() && to == path_ && from == path_ + ".ttt") {
      ++rewrites;
      test::WriteFile(path_, bytes_);
    }
    return s;
  }

  std::string path_, bytes_;
};

TEST_F(RenumTest, GivesUpAfterFourPasses) {
  const std::string a = HistoryBytes({Rec(123, 2), Rec(123, 1)});
  const std::string b = HistoryBytes({Rec(456, 3)});
  test::WriteFile(a_, a);
  test::WriteFile(b_, b);
  DisorderingFileSystem fs(a_, a);
  EXPECT_EQ(TOVALMERE_RENUM_OUT_OF_ORDER, test::HostRenum(&fs, a_, b_));
  EXPECT_EQ(4, fs.merges);
  EXPECT_EQ(3, fs.rewrites);  // none after the last pass
  EXPECT_EQ(b, test::ReadFile(b_));
}

TEST_F(RenumTest, EveryFailingStepLeavesTheTargetAsItWas) {
  const std::string a = HistoryBytes({Rec(123, 2, "x"), Rec(123, 1, "y")});
  const std::string a_in_order =
      HistoryBytes({Rec(123, 1 - kOneHour, "x"), Rec(123, 1, "y")});
  const std::string b = HistoryBytes({Rec(456, 1.5, "b")});
  const std::string merged = HistoryBytes(
      {Rec(456, 1 - kOneHour, "x"), Rec(456, 1, "y"), Rec(456, 1.5, "b")});
  test::FaultFileSystem fs(DefaultFileSystem());
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing step " + std::to_string(n));
    test::WriteFile(a_, a);
    test::WriteFile(b_, b);
    fs.FailAt(test::Step::kAny, n);
    uint8_t r = test::HostRenum(&fs, a_, b_);
    const std::string now_a = test::ReadFile(a_);
    EXPECT_TRUE(now_a == a || now_a == a_in_order);
    // Where a new file was swapped in, the old one then goes from under the
    // working file's name; should that fail, it stays there, whole.
    const std::string& failed = fs.failed_step();
    if (failed == "remove " + a_ + ".ttt" && test::FileExists(a_ + ".ttt")) {
      EXPECT_EQ(a, test::ReadFile(a_ + ".ttt"));
      test::RemoveFile(a_ + ".ttt");
    }
    if (failed == "remove " + b_ + ".tmp" && test::FileExists(b_ + ".tmp")) {
      EXPECT_EQ(b, test::ReadFile(b_ + ".tmp"));
      test::RemoveFile(b_ + ".tmp");
    }
    EXPECT_FALSE(test::FileExists(a_ + ".ttt"));
    EXPECT_FALSE(test::FileExists(b_ + ".ttt"));
    if (r == TOVALMERE_RENUM_OK) {
      // Also when the failure hit only the working file of a pass that
      // stopped on the disorder anyway.
      EXPECT_EQ(a_in_order, now_a);
      EXPECT_EQ(merged, test::ReadFile(b_));
      EXPECT_FALSE(test::FileExists(b_ + ".tmp"));
    } else {
      // A probe that cannot read a file changes nothing; later failures
      // leave the target as it was.
      EXPECT_TRUE(r == TOVALMERE_RENUM_NO_FILE ||
                  r == TOVALMERE_RENUM_NOT_WRITTEN)
          << +r;
      if (r == TOVALMERE_RENUM_NO_FILE) {
        EXPECT_EQ(a, now_a);
      }
      EXPECT_EQ(b, test::ReadFile(b_));
      EXPECT_TRUE(fs.fired());
    }
    if (!fs.fired()) {
      EXPECT_GT(n, 20);  // two probes, a merge, a rewrite and a merge
      break;
    }
    // The rewrite that put A in order changed a time: A's stored times are
    // in its backup, made only with the replacement.
    EXPECT_EQ(now_a == a_in_order, test::FileExists(a_ + ".bak"));
    if (now_a == a_in_order) {
      EXPECT_EQ(a, test::ReadFile(a_ + ".bak"));
      test::RemoveFile(a_ + ".bak");
    }
    for (const std::string& name : dir_.Names()) {
      EXPECT_TRUE(name == "123" || name == "456" || name == "456.tmp") << name;
    }
  }
}

}  // namespace
}  // namespace tovalmere
