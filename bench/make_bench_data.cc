// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Writes the benchmark's input files without running anything on them, for
// scripts/compare-libraries:
//
//   make_bench_data FOLDER [SCALE]
//
// Prints the generator's facts on stdout: "add_time T damaged_events N", T
// in "%a" form, so that it reads back to the same bits.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "data_gen.h"

int main(int argc, char** argv) {
  using namespace tovalmere::bench;
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_bench_data FOLDER [SCALE]\n");
    return 2;
  }
  const double scale = argc == 3 ? std::atof(argv[2]) : 1;
  if (!(scale > 0)) {
    std::fprintf(stderr, "make_bench_data: bad scale %s\n", argv[2]);
    return 2;
  }
  const DataFacts facts = GenerateData(Layout(argv[1]), DataSizes(scale));
  std::printf("add_time %a damaged_events %" PRId64 "\n", facts.add_time,
              facts.damaged_events);
  return 0;
}
