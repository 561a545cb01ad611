// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The benchmark program (scripts/bench runs it):
//
//   tovalmere_bench --data=FOLDER [--scale=F] [--repetitions=N]
//                   [--memory_filter=REGEX | --no_memory] [--table_out=FILE]
//                   [--run_limit=SECONDS] [--with_10m]
//                   [Google Benchmark flags, e.g. --benchmark_filter=REGEX]
//
// Generates the data into FOLDER unless it is there already, times every
// workload against its reference, measures peak memory in child processes,
// and prints one table on stdout; Google Benchmark's own report of every run
// goes to stderr. --scale shrinks (or grows) all data for a quick look; the
// limits hold at scale 1.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "benchmark/benchmark.h"
#include "child_process.h"
#include "data_gen.h"
#include "plain_export_workloads.h"
#include "report.h"
#include "stats_workloads.h"
#include "suite.h"
#include "sqlite_workloads.h"
#include "tool_workloads.h"
#include "window_workloads.h"
#include "workloads.h"

namespace tovalmere {
namespace bench {

double g_run_limit_seconds = 30;

namespace {

struct Options {
  std::string data = "bench-data";
  double scale = 1;
  int repetitions = 5;
  std::string memory_filter = ".";
  std::string table_out;
  std::string child;
  std::string peak_out;
  bool with_10m = false;
};

// Takes our own flags out of argv, leaving Google Benchmark's.
Options ParseOptions(int* argc, char** argv) {
  Options o;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string a = argv[i];
    auto value = [&a](const char* flag) -> const char* {
      const size_t n = std::strlen(flag);
      return a.compare(0, n, flag) == 0 ? a.c_str() + n : nullptr;
    };
    if (const char* v = value("--data=")) {
      o.data = v;
    } else if (const char* v = value("--scale=")) {
      o.scale = std::atof(v);
    } else if (const char* v = value("--repetitions=")) {
      o.repetitions = std::atoi(v);
    } else if (const char* v = value("--table_out=")) {
      o.table_out = v;
    } else if (const char* v = value("--child=")) {
      o.child = v;
    } else if (const char* v = value("--peak_out=")) {
      o.peak_out = v;
    } else if (const char* v = value("--run_limit=")) {
      g_run_limit_seconds = std::atof(v);
    } else if (const char* v = value("--memory_filter=")) {
      o.memory_filter = v;
    } else if (a == "--with_10m") {
      o.with_10m = true;
    } else if (a == "--no_memory") {
      o.memory_filter.clear();
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  if (o.scale <= 0 || o.repetitions < 1) Fatal("bad --scale or --repetitions");
  while (o.data.size() > 1 && o.data.back() == '/') o.data.pop_back();
  return o;
}

// One repetition times the subject and the reference back to back; odd
// repetitions take them in the other order, so that a drift of the machine
// during the run does not favour one.
// What the watchdog looks at: when the run under way began, and whose.
std::atomic<double> g_run_started{0};
std::atomic<Comparison*> g_running{nullptr};

void RunComparison(benchmark::State& state, Comparison* c) {
  auto timed = [c](const Task& t) {
    t.prepare();
    const double start = Now();
    g_running = c;
    g_run_started = start;
    t.run();
    g_run_started = 0;
    return Now() - start;
  };
  if (!c->warmed) {
    // Once untimed, in a child that is stopped when it takes too long (then
    // this comparison is skipped); the page cache it warms is the system's.
    for (const Task* t :
         {&c->subject, &c->reference, &c->page_copy, &c->durable_once}) {
      if (!t->run) continue;
      t->prepare();
      if (!RunForkedWithin(t->run, g_run_limit_seconds)) {
        c->timed_out = true;
        state.SkipWithError("a run took too long");
        return;
      }
    }
    c->warmed = true;
  }
  for (auto _ : state) {
    double a, b;
    if (c->subject_seconds.size() % 2 == 0) {
      a = timed(c->subject);
      b = timed(c->reference);
    } else {
      b = timed(c->reference);
      a = timed(c->subject);
    }
    c->subject_seconds.push_back(a);
    c->reference_seconds.push_back(b);
    // The copies only set the scene: timed after both.
    if (c->page_copy.run) c->page_copy_seconds.push_back(timed(c->page_copy));
    if (c->durable_once.run)
      c->durable_once_seconds.push_back(timed(c->durable_once));
    state.SetIterationTime(a);
    state.counters["reference_ms"] = b * 1e3;
    state.counters["ratio"] = a / b;
  }
}

void MeasureMemory(const Options& o, Suite* suite) {
  std::vector<std::string> common = {"--data=" + o.data};
  const std::string peak_file = Layout(o.data).Work("peak");
  auto peak = [&common, &peak_file](const std::string& child) {
    std::vector<std::string> args = {"--child=" + child};
    args.insert(args.end(), common.begin(), common.end());
    return RunSelfForPeakKiB(args, peak_file, g_run_limit_seconds);
  };
  const std::regex filter(o.memory_filter);
  const int64_t idle = peak("idle");
  for (MemoryCheck& m : suite->memory) {
    if (!std::regex_search(m.id + " " + m.title, filter)) continue;
    std::fprintf(stderr, "memory %s: %s\n", m.id.c_str(), m.title.c_str());
    m.idle_kib = idle;
    m.prepare();
    m.small_kib = peak(m.child_small);
    if (m.small_kib >= 0 && !m.child_large.empty()) {
      m.prepare();
      m.large_kib = peak(m.child_large);
    }
    m.timed_out = m.small_kib < 0 || m.large_kib < 0;
  }
}

// Prints the table (and writes it to --table_out); true when every limit
// shown is met.
bool PrintTable(const Options& o, const Suite& suite) {
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", std::localtime(&now));
  std::string heading = std::string("Tovalmere benchmarks, native build, ") +
                        date + "; median of " + std::to_string(o.repetitions) +
                        " runs";
  if (o.scale != 1)
    heading +=
        "; DATA AT SCALE " + std::to_string(o.scale) + ": limits apply at 1";
  heading += "\n" + MachineSummary(o.data) + "\n";
  bool all_met = false;
  const std::string table = ResultTable(suite, heading, &all_met);
  std::fputs(table.c_str(), stdout);
  if (!o.table_out.empty()) WriteWholeFile(o.table_out, table);
  return all_met;
}

int Main(int argc, char** argv) {
  Options o = ParseOptions(&argc, argv);
  const Layout layout(o.data);
  if (!o.child.empty()) {
    if (!RunChildOperation(o.child, layout)) return 2;
    if (!o.peak_out.empty()) WritePeakKiB(o.peak_out);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  const DataSizes sizes(o.scale);
  const DataFacts facts = GenerateData(layout, sizes);
  Suite suite = MakeSuite(layout, sizes, facts);
  AddToolWorkloads(layout, o.with_10m, &suite);
  AddSqliteWorkloads(layout, o.with_10m, &suite);
  AddHtmlExport(layout, sizes, &suite);
  AddStatsWorkloads(layout, &suite);
  AddHtmlExportAgain(layout, sizes, &suite);
  AddPlainExports(layout, sizes, &suite);
  AddWindowWorkloads(layout, &suite);
  for (Comparison& c : suite.comparisons) {
    Comparison* p = &c;
    benchmark::RegisterBenchmark(
        (c.id + " " + c.subject.title).c_str(),
        [p](benchmark::State& st) { RunComparison(st, p); })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(c.repetitions > 0 ? std::min(c.repetitions, o.repetitions)
                                        : o.repetitions)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
  console.SetOutputStream(&std::cerr);
  console.SetErrorStream(&std::cerr);
  // A run that never ends would hide every other figure: stop it and
  // print what was measured.
  std::atomic<bool> watchdog_done{false};
  std::thread watchdog([&o, &suite, &watchdog_done] {
    while (!watchdog_done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const double started = g_run_started;
      if (started > 0 && Now() - started > g_run_limit_seconds &&
          g_running != nullptr) {
        g_running.load()->timed_out = true;
        std::fprintf(stderr, "a run of %s took over %.0f s: stopped\n",
                     g_running.load()->id.c_str(), g_run_limit_seconds);
        PrintTable(o, suite);
        std::fflush(stdout);
        std::_Exit(1);
      }
    }
  });
  benchmark::RunSpecifiedBenchmarks(&console);

  watchdog_done = true;
  watchdog.join();
  if (!o.memory_filter.empty()) MeasureMemory(o, &suite);
  return PrintTable(o, suite) ? 0 : 1;
}

}  // namespace
}  // namespace bench
}  // namespace tovalmere

int main(int argc, char** argv) { return tovalmere::bench::Main(argc, argv); }
