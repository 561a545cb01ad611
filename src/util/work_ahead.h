// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Work on items 0, 1, ..., n-1 done on a few threads of its own, ahead of one
// caller that takes the results in item order. The caller keeps every step
// whose order shows (writes, commits, reports) and finds an item's work
// already done when it gets to it; an item no thread has begun by then the
// caller does itself, so a result never waits for a thread that is busy
// elsewhere, and no threads at all means the caller does everything.
//
// Bounded: at most max_items items are begun and not yet taken, and a thread
// begins no item while the finished ones waiting hold max_bytes or more. The
// results waiting therefore hold less than max_bytes plus one item per
// thread.
//
// Take is for the one caller only; the job runs on the threads, and must be
// safe to run on several at once for different items.

#ifndef TOVALMERE_UTIL_WORK_AHEAD_H_
#define TOVALMERE_UTIL_WORK_AHEAD_H_

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tovalmere {

class WorkAhead {
 public:
  // Makes item i's result: the bytes in *out and a flag returned. It may
  // throw; the exception comes out of Take(i) instead.
  using Job = std::function<bool(size_t i, std::string* out)>;

  struct Limits {
    size_t threads = 0;
    size_t max_items = 0;
    size_t max_bytes = 0;
  };

  // Items with at_turn[i] set are never begun ahead: the caller does them
  // itself at their turn. Starts up to limits.threads threads (fewer when
  // the system refuses more, or for fewer items).
  WorkAhead(size_t n, std::vector<char> at_turn, Job job, const Limits& limits);
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;
  // Lets the items under way finish and begins no other.
  ~WorkAhead();

  // For each item in order, once. True: item i was done ahead, and *flag
  // and *out hold its result (or the job's exception is rethrown). False:
  // the caller does item i itself.
  bool Take(size_t i, bool* flag, std::string* out);

  // Take for a caller that has something to do now and then while it
  // waits (a progress line): waits at most `at_most` for item i. kNotYet
  // while a thread is still at it; then ask for item i again.
  enum class Taken { kAhead, kYours, kNotYet };
  Taken TakeWithin(size_t i, std::chrono::milliseconds at_most, bool* flag,
                   std::string* out);

  size_t threads() const { return threads_.size(); }

 private:
  enum State : char { kWaiting, kBusy, kDone, kTaken };
  struct Result {
    bool flag = false;
    std::string bytes;
    std::exception_ptr error;
  };

  void Run();

  const size_t n_;
  const std::vector<char> at_turn_;
  const Job job_;
  const Limits limits_;

  std::mutex mu_;
  std::condition_variable done_;  // an item is done
  std::condition_variable room_;  // an item was taken, or stop_ was set
  std::vector<State> state_;
  std::vector<Result> results_;
  size_t next_ = 0;   // no thread begins an item before this one
  size_t ahead_ = 0;  // items begun and not yet taken
  size_t bytes_ = 0;  // bytes of the items done and not yet taken
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_UTIL_WORK_AHEAD_H_
