// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Every operation, with each of its file-system steps failing in turn: the
// first, the second, ... until the operation no longer reaches the step.
// After every such run each file holds its old bytes or the bytes a run
// without failure gives, no working file is left, and the result code or
// report line tells which of the two happened.

#include "testing/fault_sweep.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/probe.h"
#include "history/rewrite.h"
#include "history/scramble.h"
#include "jimm/jimm_to_quarn.h"
#include "ops/add_message.h"
#include "ops/copy_history_file.h"
#include "ops/merge_until_ordered.h"
#include "ops/renum.h"
#include "ops/splicing.h"
#include "testing/host_calls.h"
#include "testing/jimm_test_util.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::FolderState;
using test::Record;

constexpr int32_t kContact = 123;
constexpr int32_t kOwner = 777;

Record Msg(int32_t sender, double time, const std::string& plain,
           int32_t type = 4) {
  Record r{1, sender, time, type, plain};
  ScrambleText(&r.text[0], r.text.size(), sender);
  return r;
}

// A history of a few hundred events, large enough that reading and writing
// it takes several buffer loads, with untimed events whose fitting reads
// the file as well. Every step-th event is sent by owner.
std::string LongHistory(double first_time, int32_t owner = kOwner,
                        int step = 3) {
  std::vector<Record> records;
  for (int i = 0; i < 400; ++i) {
    records.push_back(
        Msg(i % step ? kContact : owner, first_time + i * 0.01,
            "message " + std::to_string(i) + std::string(300, 'x'),
            i % 50 == 7 ? 6 : 4));
  }
  return test::HistoryBytes(records);
}

// The same with one event moved out of its place, so that the merge stops
// on it and the rewrite puts it back.
std::string Disordered(double first_time, int32_t owner = kOwner) {
  std::string bytes = LongHistory(first_time, owner);
  const size_t record = 37 + 8 + 1 + 300;  // the first: "message 0", padding
  std::string late = test::LeDouble(first_time + 100);
  bytes.replace(record + 9, 8, late);
  return bytes;
}

// Runs of three events of one time: owner's "both", a message of side's own
// and "ok" from the contact. Merged with another side's, each run keeps the
// target's three and gains the source's own message after them.
std::string EqualTimeRuns(int32_t owner, const std::string& side) {
  std::vector<Record> records;
  for (int i = 0; i < 120; ++i) {
    const double t = 39000 + i * 0.01;
    const std::string pad(200, 'x');
    records.push_back(Msg(owner, t, "both " + std::to_string(i) + pad));
    records.push_back(Msg(kContact, t, side + " " + std::to_string(i) + pad));
    records.push_back(Msg(kContact, t, "ok"));
  }
  return test::HistoryBytes(records);
}

// A small history of contact with events of owner, times from first_time.
std::string SmallHistory(int32_t contact, int32_t owner, double first_time,
                         int n = 12) {
  std::vector<Record> records;
  for (int i = 0; i < n; ++i) {
    records.push_back(Msg(i % 2 ? contact : owner, first_time + i * 0.01,
                          "text " + std::to_string(i), i == 5 ? 6 : 4));
  }
  return test::HistoryBytes(records);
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
        &fs_, [&] { test::WriteFolder(dir_.path(), before_); },
        [&] { outcome = op(); },
        [&](int n, const std::string& what) {
          SCOPED_TRACE("step " + std::to_string(n) + " failing: " + what);
          FolderState now = test::ReadFolder(dir_.path());
          std::vector<const FolderState*> allowed = {&before_, &clean_};
          for (const FolderState& s : between_) allowed.push_back(&s);
          DropSwappedOut(what, allowed, &now);
          EXPECT_EQ("", test::AsInOneOf(allowed, now));
          judge(clean_outcome, outcome, now);
        });
    EXPECT_GT(runs, 0);
    // The run that got past every step did all the clean run did.
    EXPECT_EQ("",
              test::OldOrNew(clean_, clean_, test::ReadFolder(dir_.path())));
    EXPECT_EQ(clean_outcome, outcome);
  }

  // Where a new file was swapped in for a history, the old one then goes
  // from under the working file's name; when that removal is the step that
  // failed, the file stays there, and must hold the history as it was in
  // one of the allowed states. It is then no longer looked at.
  void DropSwappedOut(const std::string& what,
                      const std::vector<const FolderState*>& allowed,
                      FolderState* now) {
    const std::string prefix = "remove " + dir_.path();
    if (what.compare(0, prefix.size(), prefix) != 0) return;
    const std::string name = what.substr(prefix.size());
    if (name.size() < 4 || (name.compare(name.size() - 4, 4, ".tmp") != 0 &&
                            name.compare(name.size() - 4, 4, ".ttt") != 0)) {
      return;
    }
    auto left = now->find(name);
    if (left == now->end()) return;
    const std::string history = name.substr(0, name.size() - 4);
    bool held = false;
    for (const FolderState* state : allowed) {
      auto it = state->find(history);
      held = held ||
             (it != state->end() && it->second.bytes == left->second.bytes);
    }
    EXPECT_TRUE(held) << name << " holds no content its history had";
    now->erase(left);
  }

  // Allows a state in which the fixture's file name was put in order by
  // the rewrite, as a merge does before it merges again.
  void AllowRewritten(const std::string& name) {
    test::TempDir side;
    const std::string copy = side.File("1");
    test::WriteFile(copy, test::ReadFile(dir_.File(name)));
    ASSERT_TRUE(RewriteHistoryInOrder(DefaultFileSystem(), copy).ok());
    FolderState state = test::ReadFolder(dir_.path());
    state[name].bytes = test::ReadFile(copy);
    between_.push_back(state);
  }
  // Allows a state in which the fixture's file target received source by
  // a merge, as the folder merge does with a pair whose time stamps could
  // not be read.
  void AllowMerged(const std::string& source, const std::string& target) {
    // Under their own names: the probe takes the contact from the name.
    test::TempDir side;
    const std::string a =
        side.SubDir("a") + std::filesystem::path(source).filename().string();
    const std::string b =
        side.SubDir("b") + std::filesystem::path(target).filename().string();
    test::WriteFile(a, test::ReadFile(dir_.File(source)));
    test::WriteFile(b, test::ReadFile(dir_.File(target)));
    THistPairInfo info{};
    ASSERT_TRUE(ProbeHistoryPair(DefaultFileSystem(), a, b, &info).ok());
    ASSERT_EQ(MergeOutcome::kMerged,
              MergeUntilOrdered(DefaultFileSystem(), a, b, &info).kind);
    FolderState state = test::ReadFolder(dir_.path());
    state[target].bytes = test::ReadFile(b);
    between_.push_back(state);
  }
  // The file is as one of the allowed states between old and new has it.
  bool IsInBetween(const FolderState& now, const std::string& name) const {
    for (const FolderState& s : between_) {
      if (test::SameFile(now, s, name) && !test::SameFile(now, before_, name))
        return true;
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
      {"protected", test::Le32(-3) + LongHistory(39000).substr(4), true,
       kAddOk},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    test::WriteFolder(dir_.path(), {});
    if (c.exists) test::WriteFile(dir_.File("123"), c.history);
    const std::string path = dir_.File("123");
    Sweep(
        [&] {
          return test::HostAddMessage(&fs_, path, 1, kOwner, 39001.005,
                                      "new one");
        },
        [&](uint8_t clean, uint8_t result, const FolderState& now) {
          EXPECT_EQ(c.want, clean);
          const bool failed = result == kAddFailed || result == kAddNotHistory;
          if (!IsOld(now, "123")) {
            EXPECT_EQ(clean, result) << "the message was stored";
          } else if (!IsNew(now, "123")) {
            EXPECT_TRUE(failed)
                << "nothing was stored, yet the result is " << +result;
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
  test::WriteFile(dir_.File("jimm__123"),
                  test::JimmFileBytes("123", records(30)));
  test::WriteFile(dir_.File("jimm__456"),
                  test::JimmFileBytes("456", records(5)));
  test::WriteFile(dir_.File("456"), "old history of 456");
  test::WriteFile(dir_.File("jimm__789"),
                  test::JimmFileBytes("78", records(2)));
  test::WriteFile(dir_.File("notes"), "not a Jimm file");
  Sweep(
      [&] { return test::HostJimm(&fs_, kOwner, dir_.path(), 1252); },
      [&](const std::string& clean, const std::string& report,
          const FolderState& now) {
        EXPECT_EQ(
            "Find files: 3\r\njimm__123 - convert in 123\r\njimm__456 - "
            "convert in 456\r\n"
            "File jimm__789 have wrong format\r\n",
            clean);
        for (const char* contact : {"123", "456"}) {
          SCOPED_TRACE(contact);
          const std::string name = std::string("jimm__") + contact;
          const bool converted = report.find(name + " - convert in " + contact +
                                             "\r\n") != std::string::npos;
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
    int passes;             // of the clean run
    const char* rewritten;  // the file put in order before the last pass
  };
  const Case kCases[] = {
      // Interleaved events and different owners.
      {"ordered", LongHistory(39000.005, 888, 2), LongHistory(39000), 1,
       nullptr},
      {"source out of order", Disordered(39000.005, 888), LongHistory(39000), 2,
       "555"},
      {"target out of order", LongHistory(39000.005, 888), Disordered(39000), 2,
       "123"},
      // Every time in both files, some messages the same in both.
      {"runs of equal times", EqualTimeRuns(888, "from"),
       EqualTimeRuns(kOwner, "to"), 1, nullptr},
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
          EXPECT_EQ(passes <= 0, IsOld(now, "123") || IsInBetween(now, "123"))
              << passes;
        });
  }
}

TEST_F(FaultSweepTest, ReNum) {
  test::WriteFile(dir_.File("555"), Disordered(39000.005, kContact));
  test::WriteFile(dir_.File("123"), LongHistory(39000, 555));
  const std::string a = dir_.File("555"), b = dir_.File("123");
  AllowRewritten("555");
  Sweep([&] { return test::HostRenum(&fs_, a, b); },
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

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The report line of contact, without "\r\n"; "" when there is none.
std::string LineOf(const std::string& report, const std::string& contact) {
  size_t at = 0;
  while (at < report.size()) {
    size_t end = report.find("\r\n", at);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(at, end - at);
    if (StartsWith(line, contact + " - ")) return line;
    at = end + 2;
  }
  return "";
}

TEST_F(FaultSweepTest, CopyHistoryFile) {
  struct Case {
    const char* what;
    const char* reference;   // the target folder's only history, or null;
                             // it comes first in the listing
    const char* in_the_way;  // a file of the copy's name, or null
    bool changed;
  };
  const Case kCases[] = {
      {"event by event", "999", nullptr, true},
      {"byte for byte", nullptr, nullptr, false},
      {"over a file that is no history", "050", "no history", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    test::WriteFolder(dir_.path(), {});
    const std::string from = dir_.SubDir("from"), to = dir_.SubDir("to");
    test::WriteFile(from + "100", LongHistory(39000, 111));
    if (c.reference)
      test::WriteFile(to + c.reference, SmallHistory(999, 222, 39000));
    if (c.in_the_way) test::WriteFile(to + "100", c.in_the_way);
    // Without its reference file the copy is a plain one.
    between_.clear();
    FolderState plain = test::ReadFolder(dir_.path());
    plain["to/100"] = plain["from/100"];
    between_.push_back(plain);
    Sweep(
        [&] {
          CopyResult copy;
          Status s = CopyHistoryFile(&fs_, from + "100", to, &copy);
          return s.ok() ? (copy.renumbered ? 2 : 1) : 0;
        },
        [&](int clean, int result, const FolderState& now) {
          EXPECT_EQ(c.changed ? 2 : 1, clean);
          EXPECT_EQ(result == 0, IsOld(now, "to/100")) << result;
          if (result == 2) {
            EXPECT_TRUE(IsNew(now, "to/100"));
          }
        });
  }
}

TEST_F(FaultSweepTest, Splicing) {
  const int32_t kSourceOwner = 111, kTargetOwner = 222;
  const std::string from = dir_.SubDir("from"), to = dir_.SubDir("to");
  // Only in the source: copied with the target owner's number, once over a
  // file that is no history.
  test::WriteFile(from + "100", SmallHistory(100, kSourceOwner, 39000));
  test::WriteFile(from + "600", SmallHistory(600, kSourceOwner, 39000));
  test::WriteFile(to + "600", "no history");
  // In both: merged, once after the source is put in order.
  test::WriteFile(from + "200", SmallHistory(200, kSourceOwner, 39000));
  test::WriteFile(to + "200", SmallHistory(200, kTargetOwner, 39000, 10));
  std::string disordered = SmallHistory(500, kSourceOwner, 39000);
  disordered.replace(9, 8, test::LeDouble(39100));
  test::WriteFile(from + "500", disordered);
  test::WriteFile(to + "500", SmallHistory(500, kTargetOwner, 39000, 10));
  // Identical, and protected: left alone.
  const std::string same = SmallHistory(300, kTargetOwner, 39000, 8);
  test::WriteFile(from + "300", same);
  test::WriteFile(to + "300", same);
  const auto stamp = std::filesystem::last_write_time(to + "300");
  std::filesystem::last_write_time(from + "300", stamp);
  test::WriteFile(from + "400", test::Le32(-3) + "protected");
  test::WriteFile(to + "400", SmallHistory(400, kTargetOwner, 39000));

  // A copy whose reference file could not be read is a plain byte copy.
  FolderState plain_copies = test::ReadFolder(dir_.path());
  plain_copies["to/100"] = plain_copies["from/100"];
  plain_copies["to/600"] = plain_copies["from/600"];
  between_.push_back(plain_copies);
  AllowRewritten("from/500");
  // Identical files whose stamps could not be read are merged.
  AllowMerged("from/300", "to/300");

  struct Outcome {
    uint8_t result;
    std::string report;
    bool operator==(const Outcome& o) const {
      return result == o.result && report == o.report;
    }
  };
  const char* const kContacts[] = {"100", "200", "300", "400", "500", "600"};
  Sweep(
      [&] {
        Outcome o;
        o.result = test::HostSplicing(&fs_, from, to, &o.report);
        return o;
      },
      [&](const Outcome& clean, const Outcome& got, const FolderState& now) {
        EXPECT_EQ(kSplicingOk, clean.result);
        EXPECT_EQ(
            "100 - copied with change uin\r\n"
            "200 - add messages: 2; filtered messages: 10 (uin was change)\r\n"
            "300 - files identical\r\n"
            "400 - history encrypted, wait next version!\r\n"
            "500 - add messages: 3; filtered messages: 9 (uin was change)\r\n"
            "600 - copied with change uin\r\n\r\n",
            clean.report);
        // A folder that cannot be listed is no folder without histories.
        if (got.result != kSplicingOk) {
          EXPECT_TRUE(got.result == kSplicingNoSource ||
                      got.result == kSplicingNoTarget)
              << +got.result << " " << got.report;
          EXPECT_EQ("", got.report);
          EXPECT_EQ("", test::OldOrNew(before_, before_, now));
        }
        for (const char* contact : kContacts) {
          SCOPED_TRACE(contact);
          const std::string target = std::string("to/") + contact;
          const std::string line = LineOf(got.report, contact);
          const bool error = line.find(" - error: ") != std::string::npos;
          if (!IsOld(now, target)) {
            EXPECT_FALSE(line.empty() || error)
                << "changed, yet the line is: " << line;
            // Copied byte for byte, or merged instead of found identical.
            if (!IsNew(now, target)) {
              EXPECT_NE(LineOf(clean.report, contact), line);
            }
          } else if (!IsNew(now, target)) {
            EXPECT_TRUE(line.empty() || error)
                << "unchanged, yet the line is: " << line;
          }
        }
      });
}

}  // namespace
}  // namespace tovalmere
