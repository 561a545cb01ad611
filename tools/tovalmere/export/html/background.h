// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A job whose result is wanted later: run on a thread of its own where the
// C++ library has threads, and at once where it has none (the MinGW build's
// win32 thread model), with the same code around it either way.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_BACKGROUND_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_BACKGROUND_H_

#include <functional>
#include <utility>

#if defined(_GLIBCXX_HAS_GTHREADS) || !defined(__GLIBCXX__)
#define TOVALMERE_HAS_THREADS 1
#include <future>
#include <thread>
#endif

namespace tovalmere {

template <typename Result>
class Background {
 public:
  explicit Background(std::function<Result()> job) {
#ifdef TOVALMERE_HAS_THREADS
    future_ = std::async(std::launch::async, std::move(job));
#else
    result_ = job();
#endif
  }
  // Waits for the job; call once.
  Result Take() {
#ifdef TOVALMERE_HAS_THREADS
    return future_.get();
#else
    return std::move(result_);
#endif
  }

  // How many jobs are worth running at once.
  static unsigned Width() {
#ifdef TOVALMERE_HAS_THREADS
    const unsigned n = std::thread::hardware_concurrency();
    return n < 2 ? 1 : n > 8 ? 8 : n;
#else
    return 1;
#endif
  }

 private:
#ifdef TOVALMERE_HAS_THREADS
  std::future<Result> future_;
#else
  Result result_;
#endif
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_BACKGROUND_H_
