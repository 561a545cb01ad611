// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/time_window.h"

#include "text/ole_date.h"

namespace tovalmere {

bool TimeWindow::IsDate(double t) {
  OleDateParts parts;
  return SplitOleDate(t, &parts);
}

bool ParseWindowBound(const std::string& text, double* time) {
  // The day-number form ParseOleDate takes would read "2024" as a day of
  // 1905.
  if (text.size() < 10 || text[4] != '-') return false;
  return ParseOleDate(text, time);
}

}  // namespace tovalmere
