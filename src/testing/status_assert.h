// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// EXPECT_OK and ASSERT_OK: a failing check prints the Status it got.

#ifndef TOVALMERE_TESTING_STATUS_ASSERT_H_
#define TOVALMERE_TESTING_STATUS_ASSERT_H_

#include "gtest/gtest.h"
#include "util/status.h"

namespace tovalmere {
namespace test {

inline ::testing::AssertionResult IsOk(const Status& s) {
  if (s.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << s.ToString();
}

}  // namespace test
}  // namespace tovalmere

#define EXPECT_OK(expr) EXPECT_TRUE(::tovalmere::test::IsOk(expr))
#define ASSERT_OK(expr) ASSERT_TRUE(::tovalmere::test::IsOk(expr))

#endif  // TOVALMERE_TESTING_STATUS_ASSERT_H_
