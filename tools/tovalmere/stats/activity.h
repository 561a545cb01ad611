// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The figures of `tovalmere stats`: messages in and out, text bytes, and
// the first and last message, per contact and per month of each contact.
// An untimed message counts in the month of its fitted time; one whose time
// is no date counts under the month "none".

#ifndef TOVALMERE_TOOLS_TOVALMERE_STATS_ACTIVITY_H_
#define TOVALMERE_TOOLS_TOVALMERE_STATS_ACTIVITY_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tovalmere {

struct Tally {
  int64_t in = 0;
  int64_t out = 0;
  int64_t bytes = 0;   // text bytes as stored
  bool dated = false;  // first and last hold the times of dated messages
  double first = 0;
  double last = 0;

  int64_t messages() const { return in + out; }
  // Counts one message; a time that is no date ("none") is not a first or
  // last one.
  void Add(bool incoming, int64_t text_bytes, double time);
  // Adds another tally of later or earlier messages.
  void Merge(const Tally& other);
};

struct ContactActivity {
  std::string file;
  int32_t contact = 0;
  Tally total;
  std::map<std::string, Tally> months;  // "YYYY-MM" or "none"
};

// "YYYY-MM", or "none" for a time that is no date.
std::string MonthOf(double time);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_STATS_ACTIVITY_H_
