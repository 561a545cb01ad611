// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/rewrite.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/hist_event.h"
#include "testing/fault_file_system.h"
#include "testing/status_assert.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::HistoryBytes;
using test::Record;
using test::RecordBytes;

// Each event is told apart by its sender and text.
Record Ev(char id, double time, int32_t msg_type = 4) {
  return {1, 100 + id, time, msg_type, std::string(1 + id % 5, id)};
}
Record At(Record r, double time) {
  r.time = time;
  return r;
}

// The records of a history, one line each, for readable differences.
std::string ToHexRecords(const std::string& bytes) {
  std::string out;
  for (size_t at = 0; at + kEventHeadSize <= bytes.size();) {
    THistEvent e;
    std::memcpy(&e, bytes.data() + at, kEventHeadSize);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %.17g\n", e.SenderUin, e.Time);
    out += buf;
    at += kEventHeadSize + static_cast<size_t>(e.TextLen);
  }
  return out;
}

TEST(SortEventRefsTest, AscendingWithEqualTimesInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<TEventRef> refs;
    std::vector<int32_t> want_pos;
  } cases[] = {
      {"a run between two others",
       {{2, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 4}},
       {4, 1, 2, 3, 0}},
      {"two equal", {{1, 0}, {1, 1}}, {0, 1}},
      {"runs of two times interleaved",
       {{5, 0}, {3, 1}, {5, 2}, {3, 3}, {5, 4}, {3, 5}},
       {1, 3, 5, 0, 2, 4}},
      {"one event", {{7, 0}}, {0}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    SortEventRefs(c.refs.data(), static_cast<int32_t>(c.refs.size()));
    std::vector<int32_t> pos;
    for (size_t i = 0; i < c.refs.size(); ++i) {
      pos.push_back(c.refs[i].Pos);
      if (i > 0) {
        EXPECT_LE(c.refs[i - 1].Time, c.refs[i].Time);
      }
    }
    EXPECT_EQ(c.want_pos, pos);
  }
}

TEST(RewriteHistoryInOrderTest, Cases) {
  const Record a = Ev('a', 10), b = Ev('b', 20), c = Ev('c', 5),
               d = Ev('d', 30), e = Ev('e', 15);
  // No 0xFF in it: stray bytes that with a record's first bytes made up a
  // Marker could make a record start of their own.
  const std::string junk = "\x01\x02\x03";
  // A Marker whose TextLen no record can carry begins no record.
  const std::string bad_len =
      test::Le32(-1) + std::string(29, '\0') + test::Le32(kMaxTextLen + 1);
  std::string cut_text = RecordBytes(Ev('z', 40));
  cut_text.pop_back();
  const std::string cut_head = RecordBytes(Ev('z', 40)).substr(0, 20);
  Record odd = Ev('o', 20);
  odd.event_class = 7;
  odd.msg_type = 0x1206;  // fields the rewrite has no business with
  Record untimed = Ev('u', 12, 6);

  struct Case {
    const char* name;
    std::string in;
    std::string want;
    // The old file is kept as 123.bak: a time was changed or bytes left out.
    bool backup;
  } cases[] = {
      {"empty file", "", "", false},
      {"one event", HistoryBytes({a}), HistoryBytes({a}), false},
      {"ordered, equal neighbours",
       HistoryBytes({c, a, At(e, 10), odd, At(b, 20), At(untimed, 25)}), "",
       false},  // filled below: the same bytes
      {"20, 10", HistoryBytes({At(a, 20), At(b, 10)}),
       HistoryBytes({At(a, 10 - kOneHour), At(b, 10)}), true},
      {"10, 20, 15, 30", HistoryBytes({a, b, At(c, 15), d}),
       HistoryBytes({a, At(b, 12.5), At(c, 15), d}), true},
      {"10, 20, 5, 30", HistoryBytes({a, b, c, d}),
       HistoryBytes({a, b, At(c, 25), d}), true},
      {"10, 20, 30, 25", HistoryBytes({a, b, d, At(e, 25)}),
       HistoryBytes({a, b, d, At(e, 30 + kOneHour)}), true},
      {"10, 20, 5, 15: sorted", HistoryBytes({a, b, c, e}),
       HistoryBytes({c, a, e, b}), false},
      {"equal times in a sort", HistoryBytes({a, b, c, At(Ev('f', 0), 5), e}),
       HistoryBytes({c, At(Ev('f', 0), 5), a, e, b}), false},
      // Six messages of one minute and one from a wrong clock among them:
      // the sort keeps the six as they were written.
      {"a run of equal times around a wrong clock",
       HistoryBytes({a, At(Ev('1', 0), 20), At(Ev('2', 0), 20),
                     At(Ev('3', 0), 20), c, At(Ev('4', 0), 20),
                     At(Ev('5', 0), 20), At(Ev('6', 0), 20)}),
       HistoryBytes({c, a, At(Ev('1', 0), 20), At(Ev('2', 0), 20),
                     At(Ev('3', 0), 20), At(Ev('4', 0), 20), At(Ev('5', 0), 20),
                     At(Ev('6', 0), 20)}),
       false},
      {"untimed events are repaired, not fitted",
       HistoryBytes({a, b, At(untimed, 5), d}),
       HistoryBytes({a, b, At(untimed, 25), d}), true},
      {"text cut short at the end", HistoryBytes({a, b}) + cut_text,
       HistoryBytes({a, b}), true},
      {"fixed part cut short at the end", HistoryBytes({a, b}) + cut_head,
       HistoryBytes({a, b}), true},
      {"trailing bytes without a record", HistoryBytes({a, b}) + junk,
       HistoryBytes({a, b}), true},
      {"bytes before and between events",
       junk + RecordBytes(a) + junk + RecordBytes(b) + bad_len +
           RecordBytes(c) + RecordBytes(d),
       HistoryBytes({a, b, At(c, 25), d}), true},
  };
  cases[2].want = cases[2].in;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::TempDir dir;
    const std::string path = dir.File("123");
    test::WriteFile(path, k.in);
    RewriteResult result;
    ASSERT_OK(RewriteHistoryInOrder(DefaultFileSystem(), path, &result));
    EXPECT_EQ(k.want, test::ReadFile(path));
    if (k.backup) {
      EXPECT_EQ((std::vector<std::string>{"123", "123.bak"}), dir.Names());
      EXPECT_EQ(k.in, test::ReadFile(path + ".bak"));
      ASSERT_EQ(1u, result.backups.size());
      EXPECT_EQ(path + ".bak", result.backups[0].backup);
    } else {
      EXPECT_EQ(std::vector<std::string>{"123"}, dir.Names());
      EXPECT_TRUE(result.backups.empty());
    }
  }
}

TEST(RewriteHistoryInOrderTest,
     TimesThatAreNoNumbersGetOnesFromTheirNeighbours) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<double> in, want;
  } cases[] = {
      // A NaN between two finite times would leave the file "in order" for
      // every comparison; it gets the time halfway.
      {"one between", {10, nan, 20}, {10, 15, 20}},
      {"a run between, evenly spaced",
       {10, nan, -inf, nan, 18},
       {10, 12, 14, 16, 18}},
      {"a run before the first finite time",
       {nan, inf, 30},
       {30 - 2.0 / 24, 30 - 1.0 / 24, 30}},
      {"a run after the last finite time",
       {10, nan, nan},
       {10, 10 + 1.0 / 24, 10 + 2.0 / 24}},
      {"no finite time at all", {nan, inf, nan}, {0, 1.0 / 24, 2.0 / 24}},
      // The repair then works on numbers only: 45001, NaN, 44000 gives
      // NaN the time halfway, and the order is mended around it.
      {"between out-of-order neighbours",
       {45001, nan, 44000},
       {44500.5 - 1.0 / 24, 44500.5, 44500.5 + 1.0 / 24}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<Record> in, want;
    for (size_t i = 0; i < k.in.size(); ++i) {
      in.push_back(Ev(static_cast<char>('a' + i), k.in[i]));
      want.push_back(Ev(static_cast<char>('a' + i), k.want[i]));
    }
    test::TempDir dir;
    const std::string path = dir.File("123");
    test::WriteFile(path, HistoryBytes(in));
    RewriteResult result;
    ASSERT_OK(RewriteHistoryInOrder(DefaultFileSystem(), path, &result));
    EXPECT_EQ(ToHexRecords(HistoryBytes(want)),
              ToHexRecords(test::ReadFile(path)));
    // The stored times that were no numbers are kept in the backup.
    EXPECT_EQ(HistoryBytes(in), test::ReadFile(path + ".bak"));
    EXPECT_GE(result.times_changed, 1);
  }
}

TEST(RewriteHistoryInOrderTest, ManyEventsAreSortedWhole) {
  // 25 ascending runs of 100 that interleave (run r holds r, r + 25, ...):
  // more than two steps of the index, and each run's start breaks the order
  // in a way that no local repair fits, so the times come out unchanged.
  const int kCount = 2500;
  std::vector<Record> in, want(kCount);
  for (int i = 0; i < kCount; ++i) {
    int t = (i % 100) * 25 + i / 100;
    Record r{1, 1000 + t, 40000.0 + t, 4,
             std::string(t % 50, static_cast<char>('a' + t % 26))};
    in.push_back(r);
    want[t] = r;
  }
  test::TempDir dir;
  const std::string path = dir.File("123");
  test::WriteFile(path, HistoryBytes(in));
  ASSERT_TRUE(RewriteHistoryInOrder(DefaultFileSystem(), path).ok());
  EXPECT_TRUE(HistoryBytes(want) == test::ReadFile(path));
}

TEST(RewriteHistoryInOrderTest, LeftOverWorkingFileIsReplaced) {
  test::TempDir dir;
  const std::string path = dir.File("123");
  test::WriteFile(path, HistoryBytes({Ev('a', 20), Ev('b', 10)}));
  test::WriteFile(path + ".ttt", "left over from a failed run");
  ASSERT_TRUE(RewriteHistoryInOrder(DefaultFileSystem(), path).ok());
  EXPECT_EQ(HistoryBytes({Ev('a', 10 - kOneHour), Ev('b', 10)}),
            test::ReadFile(path));
  EXPECT_FALSE(test::FileExists(path + ".ttt"));
}

TEST(RewriteHistoryInOrderTest, MissingFileIsAnError) {
  test::TempDir dir;
  EXPECT_FALSE(
      RewriteHistoryInOrder(DefaultFileSystem(), dir.File("123")).ok());
  EXPECT_TRUE(dir.Names().empty());
}

TEST(RewriteHistoryInOrderTest, ReadOnlyWorkingFileLeavesTheHistoryAlone) {
  test::TempDir dir;
  if (test::ReadOnlyIsIgnoredByHost(dir)) {
    GTEST_SKIP() << "this host lets the process write read-only files";
  }
  const std::string path = dir.File("123");
  const std::string old = HistoryBytes({Ev('a', 20), Ev('b', 10)});
  test::WriteFile(path, old);
  test::WriteFile(path + ".ttt", "someone else's");
  test::MakeReadOnly(path + ".ttt");
  EXPECT_FALSE(RewriteHistoryInOrder(DefaultFileSystem(), path).ok());
  EXPECT_EQ(old, test::ReadFile(path));
  EXPECT_EQ("someone else's", test::ReadFile(path + ".ttt"));
}

TEST(RewriteHistoryInOrderTest, EveryFailingStepLeavesTheHistoryAsItWas) {
  test::TempDir dir;
  const std::string path = dir.File("123");
  const Record a = Ev('a', 10), b = Ev('b', 20), c = Ev('c', 5),
               e = Ev('e', 15);
  const std::string old = "\x01\x02" + HistoryBytes({a, b, c, e}) + "\x03";
  const std::string sorted = HistoryBytes({c, a, e, b});
  test::FaultFileSystem fs(DefaultFileSystem());
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing step " + std::to_string(n));
    test::WriteFile(path, old);
    fs.FailAt(test::Step::kAny, n);
    Status s = RewriteHistoryInOrder(&fs, path);
    if (s.ok()) {
      // Done: the stray bytes left out are kept in the old file's backup.
      EXPECT_EQ(sorted, test::ReadFile(path));
      EXPECT_EQ(old, test::ReadFile(path + ".bak"));
      test::RemoveFile(path + ".bak");
      // Swapped in, the old file then goes from under the working file's
      // name; should that fail, it stays there, whole.
      if (fs.failed_step() == "remove " + path + ".ttt") {
        EXPECT_EQ(old, test::ReadFile(path + ".ttt"));
        test::RemoveFile(path + ".ttt");
      }
    }
    if (!fs.fired()) {
      ASSERT_TRUE(s.ok()) << s.ToString();
      EXPECT_GT(n,
                5);  // open, read, create, write, sync, close, replace at least
      break;
    }
    if (!s.ok()) {
      EXPECT_EQ(old, test::ReadFile(path));
    }
    EXPECT_EQ(std::vector<std::string>{"123"}, dir.Names());
  }
}

// The rewrite as one seek and one read per event, in index order, on
// well-formed records: what the windowed copy and the faster sort must give,
// byte for byte.
std::string ReferenceRewrite(const std::string& bytes) {
  std::vector<TEventRef> refs;
  for (size_t at = 0; at + kEventHeadSize <= bytes.size();) {
    THistEvent e;
    std::memcpy(&e, bytes.data() + at, kEventHeadSize);
    refs.push_back({e.Time, static_cast<int32_t>(at)});
    at += kEventHeadSize + static_cast<size_t>(e.TextLen);
  }
  const int32_t h = static_cast<int32_t>(refs.size()) - 1;
  bool in_order = true;
  for (int32_t i = 1; i <= h; ++i) {
    std::vector<TEventRef>& r = refs;
    if (r[i].Time >= r[i - 1].Time) continue;
    if (i == 1) {
      r[0].Time = r[1].Time - kOneHour;
    } else if (i == h) {
      r[i].Time = r[i - 1].Time + kOneHour;
    } else if (r[i].Time > r[i - 2].Time) {
      r[i - 1].Time = (r[i].Time + r[i - 2].Time) / 2;
    } else if (r[i + 1].Time > r[i - 1].Time) {
      r[i].Time = (r[i + 1].Time + r[i - 1].Time) / 2;
    } else {
      in_order = false;
    }
  }
  if (!in_order) SortEventRefs(refs.data(), static_cast<int32_t>(refs.size()));
  std::string out;
  for (const TEventRef& ref : refs) {
    THistEvent e;
    std::memcpy(&e, bytes.data() + ref.Pos, kEventHeadSize);
    e.Time = ref.Time;
    out.append(reinterpret_cast<const char*>(&e), kEventHeadSize);
    out.append(bytes, static_cast<size_t>(ref.Pos) + kEventHeadSize,
               static_cast<size_t>(e.TextLen));
  }
  return out;
}

TEST(RewriteLargeTest, GivesTheBytesOfAOneSeekPerEventRewrite) {
  // Files larger than the copy's window, with times all distinct, with many
  // equal times (kept in file order), and almost in
  // order (the local repair).
  test::TempDir dir;
  const std::string path = dir.File("42");
  std::mt19937 rng(11);
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    std::vector<Record> records;
    for (int i = 0; i < 90000; ++i) {
      double time = kind == 0 ? 40000 + (rng() % 100000000) / 1e4
                    : kind == 1
                        ? 40000 + rng() % 50
                        : 40000 + i / 100.0 + (rng() % 500 == 0 ? 3 : 0);
      std::string text(rng() % 200, static_cast<char>('a' + i % 26));
      records.push_back(Record{1, 42, time, 4, text});
    }
    const std::string bytes = HistoryBytes(records);
    ASSERT_GT(bytes.size(), 9u << 20);
    test::WriteFile(path, bytes);
    ASSERT_TRUE(RewriteHistoryInOrder(DefaultFileSystem(), path).ok());
    EXPECT_TRUE(test::ReadFile(path) == ReferenceRewrite(bytes));
  }
}

}  // namespace
}  // namespace tovalmere
