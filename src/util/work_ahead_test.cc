// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "util/work_ahead.h"

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

std::string ItemBytes(size_t i) {
  return std::string(i % 7, 'a') + std::to_string(i);
}

WorkAhead::Limits Limits(size_t threads, size_t max_items,
                         size_t max_bytes = 1 << 20) {
  WorkAhead::Limits l;
  l.threads = threads;
  l.max_items = max_items;
  l.max_bytes = max_bytes;
  return l;
}

// Every item comes out once, in order, with its own result, whether a
// thread did it or the caller: with no threads, with many, and with items
// kept for the caller's turn.
TEST(WorkAheadTest, EveryItemInOrderWithItsOwnResult) {
  struct Case {
    size_t threads, max_items;
    bool every_third_at_turn;
  };
  for (const Case& c :
       {Case{0, 0, false}, Case{1, 1, false}, Case{3, 12, false},
        Case{3, 2, true}, Case{8, 64, true}}) {
    SCOPED_TRACE(testing::Message()
                 << c.threads << " threads, " << c.max_items << " ahead");
    const size_t n = 200;
    std::vector<char> at_turn(n, 0);
    for (size_t i = 0; c.every_third_at_turn && i < n; i += 3) at_turn[i] = 1;
    std::vector<std::atomic<int>> runs(n);
    WorkAhead ahead(
        n, at_turn,
        [&](size_t i, std::string* out) {
          EXPECT_FALSE(at_turn[i]) << i;
          ++runs[i];
          *out = ItemBytes(i);
          return i % 2 == 0;
        },
        Limits(c.threads, c.max_items));
    for (size_t i = 0; i < n; ++i) {
      bool flag = false;
      std::string bytes;
      if (ahead.Take(i, &flag, &bytes)) {
        EXPECT_EQ(ItemBytes(i), bytes);
        EXPECT_EQ(i % 2 == 0, flag);
      } else {
        EXPECT_EQ(0, runs[i].load()) << i;  // the caller's to do
      }
    }
    for (size_t i = 0; i < n; ++i) EXPECT_LE(runs[i].load(), 1) << i;
  }
}

// The threads stay at most max_items ahead of the caller, and begin nothing
// while the results waiting hold max_bytes.
TEST(WorkAheadTest, StaysWithinItsBounds) {
  const size_t n = 60;
  std::atomic<size_t> taken{0};
  std::atomic<size_t> worst_ahead{0};
  {
    WorkAhead ahead(
        n, std::vector<char>(n, 0),
        [&](size_t i, std::string* out) {
          const size_t lead = i + 1 - taken.load();
          size_t seen = worst_ahead.load();
          while (lead > seen &&
                 !worst_ahead.compare_exchange_weak(seen, lead)) {
          }
          *out = std::string(100, 'x');
          return true;
        },
        Limits(4, 5));
    for (size_t i = 0; i < n; ++i) {
      // A slow caller: the threads would run far ahead if they could.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      // Counted before the take, which makes room the moment it happens.
      ++taken;
      bool flag;
      std::string bytes;
      ahead.Take(i, &flag, &bytes);
    }
  }
  EXPECT_LE(worst_ahead.load(), 5u);

  // Results of 100 bytes against a bound of 250: a thread begins an item
  // only while at most two are done, so no more than two plus one per
  // thread are ever begun.
  std::atomic<size_t> begun{0};
  WorkAhead ahead(
      n, std::vector<char>(n, 0),
      [&](size_t, std::string* out) {
        ++begun;
        *out = std::string(100, 'x');
        return true;
      },
      Limits(2, 50, 250));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_LE(begun.load(), 4u);
}

// A job's exception comes out of Take for its item, and the items after it
// are still there.
TEST(WorkAheadTest, ExceptionComesOutAtItsItem) {
  const size_t n = 20;
  std::atomic<bool> seven_begun{false};
  WorkAhead ahead(
      n, std::vector<char>(n, 0),
      [&](size_t i, std::string* out) {
        if (i == 7) {
          seven_begun = true;
          throw std::bad_alloc();
        }
        *out = ItemBytes(i);
        return true;
      },
      Limits(3, 6));
  ASSERT_EQ(3u, ahead.threads());
  for (size_t i = 0; i < n; ++i) {
    bool flag = false;
    std::string bytes;
    if (i == 7) {
      // Wait for a thread to have begun it, so that it is not the caller's.
      for (int ms = 0; ms < 10000 && !seven_begun; ++ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_TRUE(seven_begun);
      EXPECT_THROW(ahead.Take(i, &flag, &bytes), std::bad_alloc);
      continue;
    }
    if (ahead.Take(i, &flag, &bytes)) {
      EXPECT_EQ(ItemBytes(i), bytes);
    }
  }
}

// TakeWithin gives up on an item a thread is still at, and takes it once
// done; an item no thread has begun is the caller's at once.
TEST(WorkAheadTest, TakeWithinWaitsOnlyAsLongAsAsked) {
  std::atomic<bool> first_begun{false};
  std::atomic<bool> release{false};
  WorkAhead ahead(
      3, std::vector<char>{0, 0, 1},
      [&](size_t i, std::string* out) {
        if (i == 0) {
          first_begun = true;
          while (!release) std::this_thread::yield();
        }
        *out = ItemBytes(i);
        return true;
      },
      Limits(1, 1));
  for (int ms = 0; ms < 10000 && !first_begun; ++ms)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(first_begun);
  bool flag = false;
  std::string bytes;
  EXPECT_EQ(WorkAhead::Taken::kNotYet,
            ahead.TakeWithin(0, std::chrono::milliseconds(20), &flag, &bytes));
  EXPECT_EQ("", bytes);
  release = true;
  EXPECT_EQ(WorkAhead::Taken::kAhead,
            ahead.TakeWithin(0, std::chrono::seconds(60), &flag, &bytes));
  EXPECT_EQ(ItemBytes(0), bytes);
  EXPECT_TRUE(flag);
  // Item 1 is begun only after item 0 is taken (one item ahead at most),
  // so it is either under way, done, or left to the caller; item 2 is kept
  // for the caller's turn.
  WorkAhead::Taken one;
  do {
    one = ahead.TakeWithin(1, std::chrono::milliseconds(5), &flag, &bytes);
  } while (one == WorkAhead::Taken::kNotYet);
  if (one == WorkAhead::Taken::kAhead) {
    EXPECT_EQ(ItemBytes(1), bytes);
  }
  EXPECT_EQ(WorkAhead::Taken::kYours,
            ahead.TakeWithin(2, std::chrono::seconds(60), &flag, &bytes));
}

}  // namespace
}  // namespace tovalmere
