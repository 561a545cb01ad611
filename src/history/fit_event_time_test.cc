// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/fit_event_time.h"

#include <cmath>
#include <limits>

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
double FitNth(const std::vector<Record>& records, size_t which, double prev_time = 0) {
  test::TempDir dir;
  std::string path = dir.File("1");
  test::WriteFile(path, test::HistoryBytes(records));
  BufferedFile file;
  EXPECT_TRUE(BufferedFile::OpenExisting(DefaultFileSystem(), path, &file).ok());
  int64_t prev_pos = -1, offset = 0;
  for (size_t i = 0; i < which; ++i) {
    prev_pos = offset;
    offset += static_cast<int64_t>(test::RecordBytes(records[i]).size());
  }
  int64_t here = offset + static_cast<int64_t>(test::RecordBytes(records[which]).size());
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
      {"between its neighbours: unchanged", {Ev(At(10)), Ev(At(11.25), 6), Ev(At(12))}, 1, At(11.25)},
      {"later than the next ordinary event", {Ev(At(10)), Ev(At(14.5), 6), Ev(At(12))}, 1, At(11.5)},
      {"earlier than the event before", {Ev(At(10)), Ev(At(7.75), 6), Ev(At(12))}, 1, At(10.75)},
      {"no whole-hour shift fits", {Ev(At(10)), Ev(At(10 + 50.0 / 60), 6), Ev(At(10 + 20.0 / 60))}, 1,
       At(10 + 10.0 / 60)},
      {"untimed events in a run are passed over",
       {Ev(At(10)), Ev(At(15.5), 6), Ev(At(3), 6), Ev(At(13))}, 1, At(12.5)},
      // Hi is its own stored time; no hour shift fits between 10:00 and 9:30.
      {"last event of the file", {Ev(At(10)), Ev(At(9.5), 6)}, 1, At(9.75)},
      {"first event, earlier than the first ordinary one", {Ev(At(9), 6), Ev(At(12))}, 0, At(9)},
      {"first event at 15:30, first ordinary at 12:00", {Ev(At(15.5), 6), Ev(At(12))}, 0, At(11.5)},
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
  std::vector<Record> records = {Ev(At(10)), Ev(At(3), 6), Ev(At(9.5), 6), Ev(At(13))};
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
    BufferedFile file;
    ASSERT_TRUE(BufferedFile::OpenExisting(DefaultFileSystem(), path, &file).ok());
    double want = cut == 40 ? At(11.5) : At(14.5);
    EXPECT_NEAR(want, FitEventTime(&file, 0, At(14.5), 0), 1e-9);
  }
}

}  // namespace
}  // namespace tovalmere
