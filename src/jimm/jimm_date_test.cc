// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/jimm_date.h"

#include <string>

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

TEST(JimmDateTest, ReadsTheLayoutsJimmWrote) {
  const struct {
    const char* text;
    bool understood;
    const char* fixed;  // FixedLayoutText of what was read
    bool fixed_layout;
  } kCases[] = {
      {"05.03.2008 14:30:15", true, "05.03.2008 14:30:15", true},
      {"05.03.2008 14:30", true, "05.03.2008 14:30:00", true},
      {"05.03.08 14:30", true, "05.03.2008 14:30:00", false},
      {"05.03.08 14:30:07", true, "05.03.2008 14:30:07", false},
      {"5.3.2008 9:05", true, "05.03.2008 09:05:00", false},
      {"5.03.2008 14:30", true, "05.03.2008 14:30:00", false},
      {"29.2.08 0:00", true, "29.02.2008 00:00:00", false},
      {"31.12.2099 23:59:59", true, "31.12.2099 23:59:59", true},
      {"29.02.2100 10:00", false, "", true},  // no leap year
      {"29.02.2007 10:00", false, "", true},
      {"31.04.2008 10:00", false, "", true},
      {"00.03.2008 14:30", false, "", true},
      {"05.13.2008 14:30", false, "", true},
      {"05.03.2008 24:00", false, "", true},
      {"05.03.2008 14:60", false, "", true},
      {"05.03.2008 14:30:60", false, "", true},
      {"05.03.0008 14:30", false, "", true},
      {"05.03.208 14:30", false, "", false},    // three digits of a year
      {"05.03.20080 14:30", false, "", false},  // five
      {"05.03.2008 14:5", false, "", false},    // one digit of a minute
      {"105.03.2008 14:30", false, "", false},
      {"05.03.2008 14:30:15 ", false, "", false},
      {"05.03.2008", false, "", false},
      {"05/03/2008 14:30", false, "", false},
      {"2008-03-05 14:30", false, "", false},
      {"05.03.2008  14:30", false, "", false},
      {"", false, "", false},
      {"yesterday", false, "", false},
  };
  for (const auto& c : kCases) {
    JimmDate date;
    EXPECT_EQ(c.understood, ReadJimmDate(c.text, &date)) << c.text;
    if (c.understood) {
      EXPECT_EQ(c.fixed, FixedLayoutText(date)) << c.text;
    }
    EXPECT_EQ(c.fixed_layout, IsFixedLayout(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace tovalmere
