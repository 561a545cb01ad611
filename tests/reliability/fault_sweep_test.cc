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
#include "ops/add_message.h"
#include "jimm/jimm_to_quarn.h"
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
// the file as well.
std::string LongHistory(double first_time) {
  std::vector<Record> records;
  for (int i = 0; i < 400; ++i) {
    records.push_back(Msg(i % 3 ? kContact : kOwner, first_time + i * 0.01,
                          "message " + std::to_string(i) + std::string(300, 'x'),
                          i % 50 == 7 ? 6 : 4));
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
        &fs_, [&] { test::WriteFolder(dir_.path(), before_); }, [&] { outcome = op(); },
        [&](int n, const std::string& what) {
          SCOPED_TRACE("step " + std::to_string(n) + " failing: " + what);
          const FolderState now = test::ReadFolder(dir_.path());
          EXPECT_EQ("", test::OldOrNew(before_, clean_, now));
          judge(clean_outcome, outcome, now);
        });
    EXPECT_GT(runs, 0);
    // The run that got past every step did all the clean run did.
    EXPECT_EQ("", test::OldOrNew(clean_, clean_, test::ReadFolder(dir_.path())));
    EXPECT_EQ(clean_outcome, outcome);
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

}  // namespace
}  // namespace tovalmere
