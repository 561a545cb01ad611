// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What a contact's history adds up to, counted once while the account
// pipeline walks it (account_run.h) and handed to every writer: export's
// sinks, the HTML pages, stats. A figure that a writer shows is counted
// here, never by the writer.
//
// Months count by one key: year * 12 + (month - 1) of a message's order
// time (an untimed message's fitted time); a message whose time is no date
// counts in no month, but under `undated`.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_CONTACT_TALLY_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_CONTACT_TALLY_H_

#include <cstdint>
#include <map>
#include <string>

#include "account/history_walk.h"

namespace tovalmere {

using MonthKey = int32_t;

inline MonthKey MonthKeyOf(int year, int month) {
  return year * 12 + month - 1;
}
// -1 for -1, the month of what comes before the first date.
inline int YearOf(MonthKey key) { return key < 0 ? -1 : key / 12; }
// False for a time that is no date.
bool MonthOfTime(double time, MonthKey* key);

// MonthOfTime for times one after another: a time in the month of the one
// before costs a comparison (most messages follow their neighbours), any
// other a little arithmetic on days. Plain values: copies work alike.
class MonthFinder {
 public:
  bool Find(double time, MonthKey* key);

 private:
  // The days [from_, to_) since the epoch of month key_, found last.
  int64_t from_ = 0;
  int64_t to_ = 0;
  MonthKey key_ = 0;
};
// "YYYY-MM".
std::string MonthText(MonthKey key);

// Messages of some stretch of a history (a month, a contact, an account).
struct Tally {
  int64_t in = 0;
  int64_t out = 0;
  int64_t bytes = 0;   // text bytes as stored
  bool dated = false;  // first and last hold the times of dated messages
  double first = 0;    // the earliest and latest dated order time
  double last = 0;

  int64_t messages() const { return in + out; }
  // Counts one message; a time that is no date is not a first or last one.
  void Add(bool incoming, int64_t text_bytes, double time);
  // The same, told whether time is a date.
  void Count(bool incoming, int64_t text_bytes, double time, bool dated);
  // Adds another tally of later or earlier messages.
  void Merge(const Tally& other);
};

using MonthTallies = std::map<MonthKey, Tally>;

struct ContactTally {
  Tally all;            // every message
  MonthTallies months;  // the dated ones by month
  Tally undated;        // those whose time is no date
  // Order times of the first and last message in file order.
  double first_in_file = 0;
  double last_in_file = 0;
  // Messages earlier than the one before them in the file.
  int64_t order_breaks = 0;
  int64_t damaged_bytes = 0;
  int64_t damaged_stretches = 0;
  bool cut_short = false;
  // The account's owner: the sender of the first message going out.
  bool owner_known = false;
  int32_t owner = 0;
  MonthFinder month_finder;  // of the messages counted

  int64_t messages() const { return all.messages(); }
  // Counts a piece of the walk, in file order.
  void Add(const WalkPiece& piece);
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_CONTACT_TALLY_H_
