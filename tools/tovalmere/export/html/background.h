// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A few threads that run jobs in the background while the caller goes on,
// in the order they were added, each to its end. Where none are asked for
// (a file system that takes calls from one thread only), Add runs the job
// at once, with the same code around it either way.
//
// Not WorkAhead (util/work_ahead.h), whose items are known up front and
// whose jobs make their own input: a contact's pages are built from what
// the account's one walk hands the sink on the calling thread, so the job
// exists only once the walk has read the contact.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_BACKGROUND_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_BACKGROUND_H_

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovalmere {

class Background {
 public:
  // threads: how many run jobs (0: Add runs them itself); at most
  // `waiting` jobs wait for a thread, more make Add wait, which bounds the
  // memory the jobs hold.
  Background(unsigned threads, size_t waiting) : waiting_(waiting) {
    for (unsigned i = 0; i < threads; ++i)
      threads_.emplace_back([this] { Serve(); });
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  // Runs every job added, then ends the threads.
  ~Background() {
    {
      std::lock_guard<std::mutex> l(mu_);
      closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Add(std::function<void()> job) {
    if (!threads_.empty()) {
      std::unique_lock<std::mutex> l(mu_);
      changed_.wait(l, [this] { return jobs_.size() < waiting_; });
      jobs_.push_back(std::move(job));
      wake_.notify_one();
      return;
    }
    job();
  }

  // Waits until every job added has ended.
  void Wait() {
    std::unique_lock<std::mutex> l(mu_);
    changed_.wait(l, [this] { return jobs_.empty() && running_ == 0; });
  }

  // How many threads are worth running at once.
  static unsigned Width() {
    const unsigned n = std::thread::hardware_concurrency();
    return n < 2 ? 0 : n > 8 ? 8 : n;
  }

 private:
  void Serve() {
    std::unique_lock<std::mutex> l(mu_);
    for (;;) {
      wake_.wait(l, [this] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // closing, and nothing left
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      ++running_;
      changed_.notify_all();
      l.unlock();
      job();
      l.lock();
      --running_;
      changed_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable wake_;     // a job was added, or closing
  std::condition_variable changed_;  // a job was taken or ended
  std::deque<std::function<void()>> jobs_;
  unsigned running_ = 0;
  bool closing_ = false;
  std::vector<std::thread> threads_;
  size_t waiting_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_BACKGROUND_H_
