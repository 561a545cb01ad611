// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The stretch of time that --since and --until keep of an account: a
// message is in it when its order time (an untimed message's fitted time)
// is at or after since and before until, in the local time the histories
// keep. A message whose time is no date is in no window. A damaged stretch
// has no time: it goes with the message before it in the file, or, before
// the first message, with the first one; in a history with no message at
// all it is kept, as nothing tells its time. HistoryWalk applies the
// window, so that every reader of a walk sees the same pieces.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_TIME_WINDOW_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_TIME_WINDOW_H_

#include <string>

namespace tovalmere {

struct TimeWindow {
  bool has_since = false;
  bool has_until = false;
  double since = 0;  // OLE dates, inclusive
  double until = 0;  // exclusive

  bool active() const { return has_since || has_until; }
  // Whether a message of order time t is in the window; with no bound,
  // every time is.
  bool Holds(double t) const {
    if (!active()) return true;
    // Between two dates is a date (NaN fails both); with one bound alone,
    // the time must still be one.
    return (!has_since || t >= since) && (!has_until || t < until) &&
           ((has_since && has_until) || IsDate(t));
  }

 private:
  static bool IsDate(double t);
};

// "YYYY-MM-DD" (midnight) or "YYYY-MM-DD HH:MM[:SS]"; false for anything
// else, day numbers included.
bool ParseWindowBound(const std::string& text, double* time);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_TIME_WINDOW_H_
