// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What the benchmark program measures. Every figure is a ratio of two times
// taken in the same run on the same files: an operation (the subject) and
// its reference, usually a plain copy of the same bytes. Each repetition
// times both, one right after the other, so that both see the machine in
// the same state; both are run once untimed first, to warm the page cache
// alike.

#ifndef TOVALMERE_BENCH_SUITE_H_
#define TOVALMERE_BENCH_SUITE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovalmere {
namespace bench {

struct Task {
  std::string title;
  std::function<void()> prepare;  // untimed: puts the inputs in place
  std::function<void()> run;      // timed
};

struct Comparison {
  std::string id;  // "1", "3a", ...
  Task subject;
  Task reference;
  // Shown beside the reference, without a limit: the same copy of the
  // inputs left in the page cache, and made durable once at the end.
  Task page_copy;
  Task durable_once;
  double limit = 0;  // subject / reference at most this; 0: shown only
  std::string limit_text;
  // subject / durable_once at most this, besides limit; 0: none.
  double durable_once_limit = 0;
  int repetitions = 0;  // 0: --repetitions; fewer for a long workload
  bool warmed = false;
  bool timed_out = false;  // one run took longer than the program allows
  std::vector<double> subject_seconds;
  std::vector<double> reference_seconds;
  std::vector<double> page_copy_seconds;
  std::vector<double> durable_once_seconds;
};

// Peak resident memory of one operation, run alone in a child process of
// this program (--child=NAME) so that nothing else it did counts.
struct MemoryCheck {
  std::string id;
  std::string title;
  std::function<void()> prepare;  // before each child
  std::string child_small;        // the inputs at 1x
  std::string child_large;        // at 10x; empty: an absolute bound
  int64_t limit_bytes = 0;  // growth (or peak above an idle child) below this
  // With child_large: its peak at most this times the 1x peak, in place of
  // limit_bytes.
  double large_within = 0;
  std::string limit_text;
  int64_t small_kib = 0, large_kib = 0, idle_kib = 0;  // measured
  bool timed_out = false;
};

// A single run of anything longer than this (seconds; --run_limit) is a
// fault, a quadratic path say: it is stopped and its row shows it.
extern double g_run_limit_seconds;

struct Suite {
  std::vector<Comparison> comparisons;
  std::vector<MemoryCheck> memory;
};

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_SUITE_H_
