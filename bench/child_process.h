// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Running this program again as a child to measure one operation's peak
// resident memory by itself.

#ifndef TOVALMERE_BENCH_CHILD_PROCESS_H_
#define TOVALMERE_BENCH_CHILD_PROCESS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovalmere {
namespace bench {

// Runs this program's own executable with args and --peak_out=FILE, waits
// for it, and returns the peak resident size in KiB that the child wrote
// into FILE (see WritePeakKiB). A child that fails ends the program; one
// that runs longer than limit_seconds is killed and gives -1.
//
// The child reports its own high-water mark (VmHWM) rather than the parent
// taking wait4's ru_maxrss: Linux carries the maximum over an exec, so
// ru_maxrss would start from this process's size when it spawned the child.
int64_t RunSelfForPeakKiB(const std::vector<std::string>& args,
                          const std::string& peak_file, double limit_seconds);

// Runs fn in a forked child of this process; true when it finished within
// limit_seconds, false when it had to be killed. A child that fails ends
// the program.
bool RunForkedWithin(const std::function<void()>& fn, double limit_seconds);

// Writes this process's peak resident size (VmHWM, KiB) into path.
void WritePeakKiB(const std::string& path);

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_CHILD_PROCESS_H_
