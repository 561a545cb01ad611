// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Cutting the power at every step of an operation, and checking every state
// the disk may show afterwards. The sweep runs the operation once on the
// fixture to learn its steps and what it leaves (the clean run), then once
// for every step with the power cut before it, and once with the power cut
// after the last, and checks each state that MemFileSystem::CrashImages
// gives:
//
//  - kContent: every file but a working file (a name ending in ".tmp" or
//    ".ttt") holds its old bytes, the bytes the clean run left, or bytes a
//    Replace of the clean run put under its name (a history put in order
//    before it is merged), or, where the clean run added bytes at the end
//    of the old file, the old bytes and part of the new ones in which no
//    whole record begins (a record added in place, cut off: every reader
//    leaves it out); it is missing only where it was missing before or
//    after the clean run;
//  - kMessage: every message (event class and plain text) that a history
//    held before and still holds after the clean run is in some history;
//  - kLeftover: the working files left behind change nothing: each of the
//    next runs gives the same files with them as without them;
//  - kRerun: running the operation again (the first of the next runs)
//    leaves none of the working files a cut left, and no two backups of
//    one file (NAME.bak, NAME.bak1, ...) with the same bytes.
//
// Not thread safe.

#ifndef TOVALMERE_TESTING_POWER_LOSS_SWEEP_H_
#define TOVALMERE_TESTING_POWER_LOSS_SWEEP_H_

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "testing/disk_image.h"
#include "testing/mem_file_system.h"

namespace tovalmere {
namespace test {

// Runs an operation, or a later one, on fs; returns its outcome as text
// (a result code, a report) for messages.
using Run = std::function<std::string(FileSystem* fs)>;

struct PowerLossOptions {
  // States checked per step at most (see CrashImages).
  size_t states_per_step = 256;
  // Run on each state that holds working files, with and without them.
  std::vector<Run> next_runs;
};

enum class Rule { kContent, kMessage, kLeftover, kRerun };
const char* RuleName(Rule rule);

struct PowerLossFailure {
  Rule rule;
  std::string path;    // the file (kContent, kLeftover) or the message
  int step;            // the step cut; steps + 1: after the last
  std::string detail;  // the step, what was found, the state
};

struct PowerLossReport {
  std::string clean_outcome;
  std::vector<std::string> clean_log;
  int steps = 0;
  size_t states = 0;  // checked, over all steps
  std::vector<PowerLossFailure> failures;
};

// True for a working file's name (".tmp", ".ttt").
bool IsWorkingFile(const std::string& path);
// The messages of the histories of image ("class:plain text"): files whose
// name is all digits and whose records, read from the start until one is
// not whole, begin with a Marker of -1.
std::set<std::string> MessagesOf(const DiskImage& image);

PowerLossReport SweepPowerLoss(Durability durability, const DiskImage& fixture,
                               const Run& op, const PowerLossOptions& options);

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_POWER_LOSS_SWEEP_H_
