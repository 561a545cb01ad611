// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "platform/dos_time.h"

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

TEST(DosTimeTest, PacksTheWordsAndKeepsToTheirYears) {
  int32_t stamp = 0;
  ASSERT_TRUE(PackDosTime(1980, 1, 1, 0, 0, 0, &stamp));
  EXPECT_EQ(0x00210000, stamp);
  ASSERT_TRUE(PackDosTime(2001, 2, 3, 4, 5, 7, &stamp));
  EXPECT_EQ(0x2A4320A3, stamp);  // odd second halved down
  ASSERT_TRUE(PackDosTime(2107, 12, 31, 23, 59, 58, &stamp));
  EXPECT_EQ(static_cast<int32_t>(0xFF9FBF7Du), stamp);
  // A leap second stays in the 5-bit field instead of carrying into minutes.
  ASSERT_TRUE(PackDosTime(2107, 12, 31, 23, 59, 60, &stamp));
  EXPECT_EQ(static_cast<int32_t>(0xFF9FBF7Du), stamp);

  stamp = 7;
  EXPECT_FALSE(PackDosTime(1979, 12, 31, 23, 59, 58, &stamp));
  EXPECT_FALSE(PackDosTime(2108, 1, 1, 0, 0, 0, &stamp));
  EXPECT_EQ(7, stamp);
}

}  // namespace
}  // namespace tovalmere
