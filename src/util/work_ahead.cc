// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "util/work_ahead.h"

#include <algorithm>
#include <utility>

namespace tovalmere {

WorkAhead::WorkAhead(size_t n, std::vector<char> at_turn, Job job,
                     const Limits& limits)
    : n_(n),
      at_turn_(std::move(at_turn)),
      job_(std::move(job)),
      limits_(limits),
      state_(n, kWaiting),
      results_(n) {
  const size_t want = limits.max_items > 0 ? std::min(limits.threads, n) : 0;
  for (size_t t = 0; t < want; ++t) {
    try {
      threads_.emplace_back([this] { Run(); });
    } catch (...) {
      // The threads that did start are enough; with none the caller does
      // every item itself.
      break;
    }
  }
}

WorkAhead::~WorkAhead() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkAhead::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    while (next_ < n_ && at_turn_[next_]) ++next_;
    if (stop_ || next_ >= n_) return;
    if (ahead_ >= limits_.max_items || bytes_ >= limits_.max_bytes) {
      room_.wait(lock);
      continue;
    }
    const size_t i = next_++;
    state_[i] = kBusy;
    ++ahead_;
    lock.unlock();
    Result r;
    try {
      r.flag = job_(i, &r.bytes);
    } catch (...) {
      r.error = std::current_exception();
    }
    lock.lock();
    bytes_ += r.bytes.size();
    results_[i] = std::move(r);
    state_[i] = kDone;
    done_.notify_all();
  }
}

bool WorkAhead::Take(size_t i, bool* flag, std::string* out) {
  Taken taken;
  do {
    taken = TakeWithin(i, std::chrono::hours(1), flag, out);
  } while (taken == Taken::kNotYet);
  return taken == Taken::kAhead;
}

WorkAhead::Taken WorkAhead::TakeWithin(size_t i,
                                       std::chrono::milliseconds at_most,
                                       bool* flag, std::string* out) {
  std::unique_lock<std::mutex> lock(mu_);
  if (at_turn_[i]) return Taken::kYours;
  if (state_[i] == kWaiting) {
    // Every item before i is taken, so no thread is past it: the caller
    // does it, and the threads go on after it.
    next_ = i + 1;
    return Taken::kYours;
  }
  if (!done_.wait_for(lock, at_most,
                      [this, i] { return state_[i] == kDone; }))
    return Taken::kNotYet;
  Result r = std::move(results_[i]);
  state_[i] = kTaken;
  --ahead_;
  bytes_ -= r.bytes.size();
  lock.unlock();
  room_.notify_all();
  if (r.error) std::rethrow_exception(r.error);
  *flag = r.flag;
  out->swap(r.bytes);
  return Taken::kAhead;
}

}  // namespace tovalmere
