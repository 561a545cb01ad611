// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Every operation, with each of its file-system steps failing in turn: the
// first, the second, ... until the operation no longer reaches the step.
// After every such run each file holds its old bytes or the bytes a run
// without failure gives, no working file is left, and the result code or
// report line tells which of the two happened.

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/scramble.h"
#include "jimm/jimm_test_util.h"
#include "history/probe.h"
#include "history/rewrite.h"
#include "jimm/jimm_to_quarn.h"
#include "ops/add_message.h"
#include "ops/merge_until_ordered.h"
#include "ops/renum.h"
#include "testing/fault_sweep.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::FolderState;
using test::Record;

constexpr int32_t kContact = 123;
constexpr int32_t kOwner = 777;

Record Msg(int32_t sender, double time, const std::string& plain, int32_t type = 4) {
  Record r{1, sender, time, type, plain};
  ScrambleText(&r.text[0], r.text.size(), sender);
  return r;
}

// A history of a few hundred events, large enough that reading and writing
// it takes several buffer loads, with untimed events whose fitting reads
// the file as well. Every step-th event is sent by owner.
std::string LongHistory(double first_time, int32_t owner = kOwner, int step = 3) {
  std::vector<Record> records;
  for (int i = 0; i < 400; ++i) {
    records.push_back(Msg(i % step ? kContact : owner, first_time + i * 0.01,
                          "message " + std::to_string(i) + std::string(300, 'x'),
                          i % 50 == 7 ? 6 : 4));
  }
  return test::HistoryBytes(records);
}

// The same with one event moved out of its place, so that the merge stops
// on it and the rewrite puts it back.
std::string Disordered(double first_time, int32_t owner = kOwner) {
  std::string bytes = LongHistory(first_time, owner);
  const size_t record = 37 + 8 + 300 + 1;  // "message 1" and its padding
  std::string late = test::LeDouble(first_time + 100);
  bytes.replace(record + 9, 8, late);
  return bytes;
}

class FaultSweepTest : public ::testing::Test {
 protected:
  // Runs op (which works on fs_) once on the fixture without failure, then
  // once per failing step, and after each of these checks that every file
  // is old or new and that judge accepts the outcome.
  template <typename Op, typename Judge>
  void Sweep(const Op& op, const Judge& judge) {
    before_ = test::ReadFolder(dir_.path());
    const auto clean_outcome = op();
    clean_ = test::ReadFolder(dir_.path());
    auto outcome = clean_outcome;
    int runs = test::SweepFaults(
        &fs_, [&] { test::WriteFolder(dir_.path(), before_); }, [&] { outcome = op(); },
        [&](int n, const std::string& what) {
          SCOPED_TRACE("step " + std::to_string(n) + " failing: " + what);
          const FolderState now = test::ReadFolder(dir_.path());
          std::vector<const FolderState*> allowed = {&before_, &clean_};
          for (const FolderState& s : between_) allowed.push_back(&s);
          EXPECT_EQ("", test::AsInOneOf(allowed, now));
          judge(clean_outcome, outcome, now);
        });
    EXPECT_GT(runs, 0);
    // The run that got past every step did all the clean run did.
    EXPECT_EQ("", test::OldOrNew(clean_, clean_, test::ReadFolder(dir_.path())));
    EXPECT_EQ(clean_outcome, outcome);
  }

  // Allows a state in which the fixture's file name was put in order by
  // the rewrite, as a merge does before it merges again.
  void AllowRewritten(const std::string& name) {
    test::TempDir side;
    test::WriteFile(side.File(name), test::ReadFile(dir_.File(name)));
    ASSERT_TRUE(RewriteHistoryInOrder(DefaultFileSystem(), side.File(name)).ok());
    FolderState state = test::ReadFolder(dir_.path());
    state[name].bytes = test::ReadFile(side.File(name));
    between_.push_back(state);
  }
  bool IsRewritten(const FolderState& now, const std::string& name) const {
    for (const FolderState& s : between_) {
      if (test::SameFile(now, s, name) && !test::SameFile(now, before_, name)) return true;
    }
    return false;
  }

  bool IsOld(const FolderState& now, const std::string& name) const {
    return test::SameFile(now, before_, name);
  }
  bool IsNew(const FolderState& now, const std::string& name) const {
    return test::SameFile(now, clean_, name);
  }

  test::TempDir dir_;
  test::FaultFileSystem fs_{DefaultFileSystem()};
  FolderState before_;
  FolderState clean_;
  std::vector<FolderState> between_;  // states an operation may also leave
};

TEST_F(FaultSweepTest, AddMessage) {
  struct Case {
    const char* what;
    std::string history;  // "" with exists false: no file
    bool exists;
    uint8_t want;
  };
  const Case kCases[] = {
      {"insert", LongHistory(39000), true, kAddOk},
      {"append", LongHistory(30000), true, kAddOk},
      {"new history", "", false, kAddNewFile},
      {"protected", test::Le32(-3) + LongHistory(39000).substr(4), true, kAddOk},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    test::WriteFolder(dir_.path(), {});
    if (c.exists) test::WriteFile(dir_.File("123"), c.history);
    const std::string path = dir_.File("123");
    Sweep(
        [&] { return AddMessage(&fs_, path, 1, kOwner, 39001.005, "new one"); },
        [&](uint8_t clean, uint8_t result, const FolderState& now) {
          EXPECT_EQ(c.want, clean);
          const bool failed = result == kAddFailed || result == kAddNotHistory;
          if (!IsOld(now, "123")) {
            EXPECT_EQ(clean, result) << "the message was stored";
          } else if (!IsNew(now, "123")) {
            EXPECT_TRUE(failed) << "nothing was stored, yet the result is " << +result;
          } else {
            EXPECT_TRUE(result == clean || failed) << +result;
          }
        });
  }
}

TEST_F(FaultSweepTest, JimmToQuarn) {
  using test::JimmRecord;
  auto records = [](int n) {
    std::vector<JimmRecord> r;
    for (int i = 0; i < n; ++i) {
      JimmRecord rec;
      rec.direction = static_cast<uint8_t>(i % 2);
      rec.message = "text " + std::to_string(i);
      rec.date = "05.03.2008 14:" + std::to_string(10 + i % 50) + ":15";
      r.push_back(rec);
    }
    return test::Numbered(r);
  };
  // One new history, one that replaces an old one, one without its contact
  // number, and a file that is no Jimm file.
  test::WriteFile(dir_.File("jimm__123"), test::JimmFileBytes("123", records(30)));
  test::WriteFile(dir_.File("jimm__456"), test::JimmFileBytes("456", records(5)));
  test::WriteFile(dir_.File("456"), "old history of 456");
  test::WriteFile(dir_.File("jimm__789"), test::JimmFileBytes("78", records(2)));
  test::WriteFile(dir_.File("notes"), "not a Jimm file");
  Sweep([&] { return JimmToQuarn(&fs_, kOwner, dir_.path(), 1252); },
        [&](const std::string& clean, const std::string& report, const FolderState& now) {
          EXPECT_EQ(
              "Find files: 3\r\njimm__123 - convert in 123\r\njimm__456 - convert in 456\r\n"
              "File jimm__789 have wrong format\r\n",
              clean);
          for (const char* contact : {"123", "456"}) {
            SCOPED_TRACE(contact);
            const std::string name = std::string("jimm__") + contact;
            const bool converted =
                report.find(name + " - convert in " + contact + "\r\n") != std::string::npos;
            if (converted) {
              EXPECT_TRUE(IsNew(now, contact)) << report;
            } else {
              EXPECT_TRUE(IsOld(now, contact)) << report;
            }
            // A file that was found gets a line that is not the success line
            // when its history could not be written.
            if (!converted && report.find("Find files: 3") != std::string::npos) {
              EXPECT_TRUE(report.find(name + " - cannot write " + contact) !=
                              std::string::npos ||
                          report.find("File " + name + " have wrong format") !=
                              std::string::npos)
                  << report;
            }
          }
        });
}

TEST_F(FaultSweepTest, Rewrite) {
  // Out of order, with bytes between records and a record cut short at
  // the end, all of which the rewrite changes.
  std::string bytes = Disordered(39000);
  bytes.insert(5000, "stray");
  bytes += test::RecordBytes(Msg(kContact, 39100, "cut short")).substr(0, 30);
  test::WriteFile(dir_.File("123"), bytes);
  const std::string path = dir_.File("123");
  Sweep([&] { return RewriteHistoryInOrder(&fs_, path).ok(); },
        [&](bool clean, bool ok, const FolderState& now) {
          EXPECT_TRUE(clean);
          ASSERT_FALSE(IsOld(now, "123") && IsNew(now, "123"));
          EXPECT_EQ(IsNew(now, "123"), ok);
        });
}

TEST_F(FaultSweepTest, TwoFileMerge) {
  struct Case {
    const char* what;
    std::string source, target;
    int passes;            // of the clean run
    const char* rewritten;  // the file put in order before the last pass
  };
  const Case kCases[] = {
      // Interleaved events, some at equal times, and different owners.
      {"ordered", LongHistory(39000.005, 888, 2), LongHistory(39000), 1, nullptr},
      {"source out of order", Disordered(39000.005, 888), LongHistory(39000), 2, "555"},
      {"target out of order", LongHistory(39000.005, 888), Disordered(39000), 2, "123"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    test::WriteFolder(dir_.path(), {});
    test::WriteFile(dir_.File("555"), c.source);
    test::WriteFile(dir_.File("123"), c.target);
    const std::string source = dir_.File("555"), target = dir_.File("123");
    between_.clear();
    if (c.rewritten) AllowRewritten(c.rewritten);
    Sweep(
        [&] {
          THistPairInfo info{};
          if (!ProbeHistoryPair(&fs_, source, target, &info).ok()) return -1;
          MergeOutcome outcome = MergeUntilOrdered(&fs_, source, target, &info);
          return outcome.kind == MergeOutcome::kMerged ? outcome.passes : 0;
        },
        [&](int clean, int passes, const FolderState& now) {
          EXPECT_EQ(c.passes, clean);
          // Merged exactly when the target is new; else it is as it was, or
          // put in order at most.
          EXPECT_EQ(passes > 0, IsNew(now, "123")) << passes;
          EXPECT_EQ(passes <= 0, IsOld(now, "123") || IsRewritten(now, "123")) << passes;
        });
  }
}

TEST_F(FaultSweepTest, ReNum) {
  test::WriteFile(dir_.File("555"), Disordered(39000.005, kContact));
  test::WriteFile(dir_.File("123"), LongHistory(39000, 555));
  const std::string a = dir_.File("555"), b = dir_.File("123");
  AllowRewritten("555");
  Sweep([&] { return RenumberContact(&fs_, a, b); },
        [&](uint8_t clean, uint8_t result, const FolderState& now) {
          EXPECT_EQ(TOVALMERE_RENUM_OK, clean);
          if (IsNew(now, "123")) {
            EXPECT_EQ(TOVALMERE_RENUM_OK, result);
          } else {
            EXPECT_TRUE(result == TOVALMERE_RENUM_NOT_WRITTEN ||
                        result == TOVALMERE_RENUM_NO_FILE)
                << +result;
          }
        });
}

}  // namespace
}  // namespace tovalmere
