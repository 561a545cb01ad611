// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Time and memory of the two-file merge on two large histories.
//
//   merge_bench [FOLDER [MEGABYTES]]
//
// Writes a source and a target of MEGABYTES each (50 by default) into
// FOLDER (the current folder by default), their events interleaved in time,
// some untimed, some duplicated, the source's own events renumbered; merges
// them and prints the time taken and the process's peak resident memory
// before and after the merge. The merge streams, so the two peaks should
// differ by a few hundred KiB whatever the sizes.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#ifdef _WIN32
// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include "history/event_io.h"
#include "history/hist_event.h"
#include "history/probe.h"
#include "ops/merge_history_files.h"
#include "platform/file_system.h"

namespace {

using namespace tovalmere;

long PeakKiB() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS pmc;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) return -1;
  return static_cast<long>(pmc.PeakWorkingSetSize / 1024);
#else
  struct rusage ru;
  if (getrusage(RUSAGE_SELF, &ru) != 0) return -1;
  return ru.ru_maxrss;  // KiB on Linux
#endif
}

// Writes about megabytes of records; odd slots of the time line go to one
// file, even ones to the other, every 50th slot to both.
void WriteHistory(const std::string& path, long megabytes, int parity,
                  int32_t owner) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const long limit = megabytes * 1024 * 1024;
  long written = 0;
  char text[200];
  for (long i = 0; written < limit; ++i) {
    if (i % 2 != parity && i % 50 != 0) continue;
    int32_t len = static_cast<int32_t>(20 + i % 150);
    std::memset(text, 'a' + static_cast<int>(i % 26), sizeof text);
    THistEvent e =
        NewEvent(1, i % 3 == 0 ? owner : 500, 39000.0 + i / 1440.0, len);
    if (i % 97 == 0) SetMsgType(&e, kMsgUntimed);
    out.write(reinterpret_cast<const char*>(&e), sizeof e);
    out.write(text, len);
    written += static_cast<long>(sizeof e) + len;
  }
}

}  // namespace

int main(int argc, char** argv) {
  FileSystem* fs = DefaultFileSystem();
  std::string folder = argc > 1 ? argv[1] : ".";
  if (folder.back() != fs->Separator()) folder += fs->Separator();
  long megabytes = argc > 2 ? std::atol(argv[2]) : 50;
  const std::string source = folder + "bench-source-500";
  const std::string target = folder + "bench-target-500";
  WriteHistory(source, megabytes, 1, 111);
  WriteHistory(target, megabytes, 0, 222);

  THistPairInfo info{};
  info.OwnersDiffer = true;
  info.OwnerUinA = 111;
  info.OwnerUinB = 222;
  MergeResult result = MergeOk;
  long before = PeakKiB();
  auto start = std::chrono::steady_clock::now();
  Status s = MergeHistoryFiles(fs, source, target, &info, &result);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  long after = PeakKiB();
  std::printf(
      "merge of 2 x %ld MB: %s, result %d, %d added, %d dropped, %.2f s\n",
      megabytes, s.ToString().c_str(), result, info.AddedCount,
      info.FilteredCount, seconds);
  std::printf(
      "peak resident memory: %ld KiB before the merge, %ld KiB after (+%ld "
      "KiB)\n",
      before, after, after - before);
  fs->Remove(source);
  fs->Remove(target);
  return s.ok() && result == MergeOk ? 0 : 1;
}
