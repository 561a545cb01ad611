// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Small helpers of the benchmark program: a seeded random source, a clock,
// and whole-file and folder operations done with plain POSIX calls, so that
// the reference copy owes nothing to the library's own file layer. Any
// failure ends the program: a benchmark of an error path measures nothing.

#ifndef TOVALMERE_BENCH_BENCH_UTIL_H_
#define TOVALMERE_BENCH_BENCH_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tovalmere {
namespace bench {

[[noreturn]] void Fatal(const std::string& what);

// splitmix64: fast, and the same numbers on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. n-1.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // [0, 1).
  double Unit() {
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
  }

 private:
  uint64_t state_;
};

// Seconds on a steady clock.
double Now();

void MakeFolders(const std::string& path);
// Removes path and everything under it; nothing when it does not exist.
void RemoveTree(const std::string& path);
// Names of the regular files in folder, sorted bytewise.
std::vector<std::string> FilesIn(const std::string& folder);
int64_t FileSize(const std::string& path);
bool Exists(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);

// Copies from to to with reads and writes of 1 MiB; with sync the copy is
// flushed to the disk (fsync) before it is closed, with keep_time it gets
// the last-write time of from.
void CopyFileBlocks(const std::string& from, const std::string& to, bool sync,
                    bool keep_time = false);
// Flushes the file at path to the disk (fsync).
void SyncFile(const std::string& path);
// Makes to (created when missing) hold a copy of every file of from, and
// nothing else.
void MirrorFolder(const std::string& from, const std::string& to,
                  bool keep_times = false);
// Writes every dirty page of the system out, so that what one step left in
// the page cache is not written back during the next one's timing.
void SyncAll();

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_BENCH_UTIL_H_
