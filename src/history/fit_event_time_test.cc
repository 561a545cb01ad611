// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/fit_event_time.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/event_io.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::Record;

constexpr double kDay = 39512;  // 5 March 2008
double At(double hours) { return kDay + hours / 24; }

// Fits the event at index `which` of records, as a reader that has just
// read it would.
double FitNth(const std::vector<Record>& records, size_t which,
              double prev_time = 0) {
  test::TempDir dir;
  std::string path = dir.File("1");
  test::WriteFile(path, test::HistoryBytes(records));
  BufferedReader file;
  EXPECT_TRUE(
      BufferedReader::OpenExisting(DefaultFileSystem(), path, &file).ok());
  int64_t prev_pos = -1, offset = 0;
  for (size_t i = 0; i < which; ++i) {
    prev_pos = offset;
    offset += static_cast<int64_t>(test::RecordBytes(records[i]).size());
  }
  int64_t here =
      offset + static_cast<int64_t>(test::RecordBytes(records[which]).size());
  file.Seek(here);
  double r = FitEventTime(&file, prev_pos, records[which].time, prev_time);
  EXPECT_EQ(here, file.Position()) << "position must be restored";
  return r;
}

Record Ev(double time, int type = 4) { return Record{1, 5, time, type, "t"}; }

TEST(FitEventTimeTest, MovesByWholeHoursOrTakesTheMiddle) {
  struct Case {
    const char* name;
    std::vector<Record> records;
    size_t which;
    double want;
  } cases[] = {
      {"between its neighbours: unchanged",
       {Ev(At(10)), Ev(At(11.25), 6), Ev(At(12))},
       1,
       At(11.25)},
      {"later than the next ordinary event",
       {Ev(At(10)), Ev(At(14.5), 6), Ev(At(12))},
       1,
       At(11.5)},
      {"earlier than the event before",
       {Ev(At(10)), Ev(At(7.75), 6), Ev(At(12))},
       1,
       At(10.75)},
      {"no whole-hour shift fits",
       {Ev(At(10)), Ev(At(10 + 50.0 / 60), 6), Ev(At(10 + 20.0 / 60))},
       1,
       At(10 + 10.0 / 60)},
      {"untimed events in a run are passed over",
       {Ev(At(10)), Ev(At(15.5), 6), Ev(At(3), 6), Ev(At(13))},
       1,
       At(12.5)},
      // Hi is its own stored time; no hour shift fits between 10:00 and 9:30.
      {"last event of the file", {Ev(At(10)), Ev(At(9.5), 6)}, 1, At(9.75)},
      {"first event, earlier than the first ordinary one",
       {Ev(At(9), 6), Ev(At(12))},
       0,
       At(9)},
      {"first event at 15:30, first ordinary at 12:00",
       {Ev(At(15.5), 6), Ev(At(12))},
       0,
       At(11.5)},
      {"first and only event", {Ev(At(15.5), 6)}, 0, At(15.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.want, FitNth(c.records, c.which), 1e-9);
  }
}

TEST(FitEventTimeTest, AnUntimedPredecessorCountsWithItsFittedTime) {
  // The event before is untimed and was fitted to 11:00; its stored time
  // (3:00) must not be used as the lower bound.
  std::vector<Record> records = {Ev(At(10)), Ev(At(3), 6), Ev(At(9.5), 6),
                                 Ev(At(13))};
  EXPECT_NEAR(At(11.5), FitNth(records, 2, At(11)), 1e-9);
}

TEST(FitEventTimeTest, DamagedNeighbourTimesLeaveTheStoredTime) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  // Each of these would make an hour loop run (almost) for ever.
  for (double bad : {kNaN, kInf, -kInf, -1e300}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(At(14.5), FitNth({Ev(At(10)), Ev(At(14.5), 6), Ev(bad)}, 1));
  }
  for (double bad : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(At(14.5), FitNth({Ev(bad), Ev(At(14.5), 6), Ev(At(12))}, 1));
  }
  EXPECT_TRUE(std::isnan(FitNth({Ev(At(10)), Ev(kNaN, 6), Ev(At(12))}, 1)));
}

TEST(FitEventTimeTest, ACutShortNextEventStillBoundsByItsTime) {
  // The next event's fixed part is whole but its text is cut: it still
  // gives Hi. A fixed part cut short gives nothing.
  std::string bytes = test::HistoryBytes({Ev(At(10)), Ev(At(14.5), 6)});
  std::string next = test::RecordBytes(Record{1, 5, At(12), 4, "long text"});
  test::TempDir dir;
  std::string path = dir.File("1");
  for (size_t cut : {size_t{40}, size_t{20}}) {
    SCOPED_TRACE(cut);
    test::WriteFile(path, bytes + next.substr(0, cut));
    BufferedReader file;
    ASSERT_TRUE(
        BufferedReader::OpenExisting(DefaultFileSystem(), path, &file).ok());
    double want = cut == 40 ? At(11.5) : At(14.5);
    EXPECT_NEAR(want, FitEventTime(&file, 0, At(14.5), 0), 1e-9);
  }
}

// FitEventTime as first written: every call scans from the event before on
// past all the untimed events that follow.
double FitByFullScan(BufferedReader* file, int64_t prev_pos, double t,
                     double prev_time) {
  const int64_t here = file->Position();
  THistEvent e;
  auto scan = [&](double* hi) {
    for (;;) {
      RecordRead::Kind r = ReadEventPlain(file, &e, nullptr).kind;
      if (r == RecordRead::kPartHead) return;
      *hi = e.Time;
      if (r != RecordRead::kWhole || MsgTypeOf(e) != kMsgUntimed) return;
    }
  };
  auto fit = [&]() -> double {
    double lo, hi = t;
    if (prev_pos < 0) {
      lo = t - kOneMinute;
      file->Seek(0);
      scan(&hi);
      if (!std::isfinite(lo) || !std::isfinite(hi)) return t;
      for (long steps = 0; lo >= hi;) {
        if (++steps > 1000000) return t;
        lo -= kOneHour;
      }
    } else {
      file->Seek(prev_pos);
      RecordRead::Kind r = ReadEventPlain(file, &e, nullptr).kind;
      if (r == RecordRead::kPartHead) return t;
      lo = MsgTypeOf(e) == kMsgUntimed ? prev_time : e.Time;
      hi = e.Time;
      if (r == RecordRead::kWhole) scan(&hi);
    }
    if (!std::isfinite(t) || !std::isfinite(lo) || !std::isfinite(hi)) return t;
    if (lo <= t && t <= hi) return t;
    double x = t;
    long steps = 0;
    if (x > hi) {
      while (x > hi) {
        if (++steps > 1000000) return t;
        x -= kOneHour;
      }
      return x >= lo ? x : (lo + hi) / 2;
    }
    while (x < lo) {
      if (++steps > 1000000) return t;
      x += kOneHour;
    }
    return x <= hi ? x : (lo + hi) / 2;
  };
  const double r = fit();
  file->Seek(here);
  return r;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs of untimed events, long and short, among ordinary ones; times that
// go backwards, lie hours off or are not numbers; damage between records,
// some of which a plain read takes for a whole untimed record (plain reads
// do not look at the Marker); sometimes a record cut off by the end.
std::string RandomHistory(std::mt19937* rng) {
  auto pick = [rng](uint32_t n) { return static_cast<uint32_t>((*rng)() % n); };
  std::string bytes;
  double time = kDay;
  auto record = [&](int32_t marker, double stored, int type, size_t text_len,
                    int32_t sender = 5) {
    std::string r = test::RecordBytes(
        Record{1, sender, stored, type, std::string(text_len, 'x')});
    return test::Le32(marker) + r.substr(4);
  };
  const uint32_t count = pick(8) == 0 ? pick(4) : 50 + pick(300);
  for (uint32_t i = 0; i < count;) {
    const bool untimed_run = pick(3) == 0;
    for (uint32_t run = untimed_run ? 1 + pick(pick(5) == 0 ? 120 : 6) : 1;
         run > 0 && i < count; --run, ++i) {
      time += pick(90) / 1440.0;
      double stored = time;
      switch (pick(12)) {
        case 0:
          stored += (static_cast<int>(pick(9)) - 4) / 24.0;
          break;
        case 1:
          stored -= pick(600) / 1440.0;
          break;
        case 2:
          stored = std::numeric_limits<double>::quiet_NaN();
          break;
        default:
          break;
      }
      switch (pick(30)) {
        // A long run of 0xFF reads as a Time that is not a number.
        case 0:
          bytes += std::string(17 + pick(40), '\xFF');
          break;
        case 1:
          bytes += record(0, time, pick(2) ? 6 : 4, pick(20));
          break;
        default:
          break;
      }
      const int type = untimed_run ? 6 : (pick(10) == 0 ? 6 : 4);
      const std::string real = record(-1, stored, type, pick(70));
      if (pick(40) == 0) {
        // A chain of plain reads that passes over the next record start:
        // a false head whose text swallows the real record and 8 bytes
        // more, landing on a second false head. The 8 bytes give a window
        // whose Time, taken from the second head's sender, is no number.
        std::string hidden = real + std::string(8, '\0');
        bytes += record(0, time, 6, 0).substr(0, 33) +
                 test::Le32(static_cast<int32_t>(hidden.size()));
        bytes += hidden + record(0, time, 6, 0, 0x7FF80000);
      } else {
        bytes += real;
      }
    }
  }
  if (pick(3) == 0) {
    const std::string last = record(-1, time, 4, 10);
    bytes += last.substr(0, pick(static_cast<uint32_t>(last.size())));
  }
  return bytes;
}

TEST(FitEventTimeTest, TheCacheGivesTheTimesOfAFullScanBitForBit) {
  std::mt19937 rng(8);
  test::TempDir dir;
  const std::string path = dir.File("1");
  std::unique_ptr<THistText> text(new THistText);
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    const std::string bytes = RandomHistory(&rng);
    test::WriteFile(path, bytes);
    BufferedReader file;
    ASSERT_TRUE(
        BufferedReader::OpenExisting(DefaultFileSystem(), path, &file).ok());

    // As the merge and AddMessage read: forward, fitting each untimed event
    // with the Marker offset and fitted time of the event before.
    FitCache cache;
    int64_t prev_start = -1;
    double prev_time = 0;
    std::vector<int64_t> starts;
    for (;;) {
      THistEvent e;
      const RecordRead r = ReadEvent(&file, &e, text.get());
      if (!r.complete()) break;
      const int64_t start = r.start;
      starts.push_back(start);
      if (MsgTypeOf(e) == kMsgUntimed) {
        const double want = FitByFullScan(&file, prev_start, e.Time, prev_time);
        const double got =
            FitEventTime(&file, prev_start, e.Time, prev_time, &cache);
        ASSERT_TRUE(SameBits(want, got))
            << "event at " << start << ": " << want << " vs " << got;
        e.Time = got;
      }
      prev_start = start;
      prev_time = e.Time;
    }

    // Calls in any order, at record starts and elsewhere, share one cache.
    for (int i = 0; i < 200; ++i) {
      int64_t prev = -1;
      const uint32_t where = rng() % 150;
      if (where == 0) {
        prev = static_cast<int64_t>(rng() % (bytes.size() + 40));
      } else if (where > 10 && !starts.empty()) {
        prev = starts[rng() % starts.size()];
      }
      const double t = kDay + (rng() % 20000) / 1440.0;
      const double prev_time = kDay + (rng() % 20000) / 1440.0;
      const int64_t here = static_cast<int64_t>(rng() % (bytes.size() + 1));
      file.Seek(here);
      const double want = FitByFullScan(&file, prev, t, prev_time);
      const double got = FitEventTime(&file, prev, t, prev_time, &cache);
      ASSERT_TRUE(SameBits(want, got))
          << "prev " << prev << ": " << want << " vs " << got;
      ASSERT_EQ(here, file.Position());
    }
  }
}

}  // namespace
}  // namespace tovalmere
