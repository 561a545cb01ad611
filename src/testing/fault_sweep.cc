// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/fault_sweep.h"

#include <fstream>
#include <set>
#include <sstream>

#include "gtest/gtest.h"
#include "testing/test_util.h"

namespace stdfs = std::filesystem;

namespace tovalmere {
namespace test {

// Captures a folder tree as a sorted map, rebuilds it from such a map, and compares a later
// capture with reference ones. A subfolder is a key ending in '/' with empty bytes, so folders and
// files go through the same comparison by presence and content. SweepFaults drives the runs but
// never looks at a folder itself: restoring the fixture and judging the outcome belong to its
// callbacks. The fault system's log, with existence tests skipped, supplies the name of the step
// that failed.
FolderState ReadFolder(const std::string& folder) {
  FolderState state;
  const stdfs::path root(folder);
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_directory()) {
      state[name + "/"] = FileState{};
      continue;
    }
    FileState file;
    file.bytes = ReadFile(entry.path().string());
    file.mtime = entry.last_write_time();
    state[name] = std::move(file);
  }
  return state;
}

// Empties the folder but keeps the folder itself. ASSERT_FALSE returns from this function only, so
// the caller goes on after a failed removal.
void WriteFolder(const std::string& folder, const FolderState& state) {
  const stdfs::path root(folder);
  for (const auto& entry : stdfs::directory_iterator(root)) {
    std::error_code ec;
    stdfs::remove_all(entry.path(), ec);
    ASSERT_FALSE(ec) << "cannot remove " << entry.path().string();
  }
  // Folders sort before the files in them.
  for (const auto& [name, file] : state) {
    stdfs::path p = root / stdfs::path(name).make_preferred();
    if (!name.empty() && name.back() == '/') {
      stdfs::create_directories(p);
      continue;
    }
    WriteFile(p.string(), file.bytes);
    // Has to follow the write, which stamps the file with the present time.
    stdfs::last_write_time(p, file.mtime);
  }
}

std::string BytesOf(const FolderState& state, const std::string& name) {
  auto it = state.find(name);
  return it == state.end() ? "<absent>" : it->second.bytes;
}

bool SameFile(const FolderState& a, const FolderState& b,
              const std::string& name) {
  auto ia = a.find(name);
  auto ib = b.find(name);
  // Absent from both counts as the same, absent from one only as different.
  if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
  return ia->second.bytes == ib->second.bytes;
}

std::string OldOrNew(const FolderState& before, const FolderState& clean,
                     const FolderState& now) {
  return AsInOneOf({&before, &clean}, now);
}

// Checks the union of all names, so a file that only now has is found too. With a.txt at 10 bytes
// in one state, 12 in the other and 11 now, the line reads "a.txt: 11 bytes, as in none of 10 12".
std::string AsInOneOf(const std::vector<const FolderState*>& states,
                      const FolderState& now) {
  std::set<std::string> names;
  for (const FolderState* state : states) {
    for (const auto& [name, file] : *state) names.insert(name);
  }
  for (const auto& [name, file] : now) names.insert(name);
  std::ostringstream out;
  for (const std::string& name : names) {
    bool known = false, matches = false;
    for (const FolderState* state : states) {
      known = known || state->count(name) > 0;
      matches = matches || SameFile(now, *state, name);
    }
    if (matches) continue;
    // Every state has the file in this case, since a state without it would have matched.
    if (now.count(name) == 0) {
      out << name << ": missing\n";
    } else if (!known) {
      out << name << ": left behind (" << now.at(name).bytes.size()
          << " bytes)\n";
    } else {
      out << name << ": " << now.at(name).bytes.size()
          << " bytes, as in none of";
      for (const FolderState* state : states) {
        auto it = state->find(name);
        out << " "
            << (it == state->end() ? "<absent>"
                                   : std::to_string(it->second.bytes.size()));
      }
      out << "\n";
    }
  }
  return out.str();
}

namespace {

// The nth counted step of the log; existence tests are logged but never
// counted or failed.
std::string NthStep(const FaultFileSystem& fs, int n) {
  int seen = 0;
  for (const std::string& line : fs.log()) {
    if (line.compare(0, 7, "exists ") == 0) continue;
    if (++seen == n) return line;
  }
  return "step " + std::to_string(n);
}

}  // namespace

// An operation of 3 steps runs four times: n = 1, 2 and 3 fail and are checked, n = 4 ends without
// a failure and stops the loop, and 3 is returned.
int SweepFaults(
    FaultFileSystem* fs, const std::function<void()>& restore,
    const std::function<void()>& run,
    const std::function<void(int n, const std::string& what)>& check) {
  int failed_runs = 0;
  for (int n = 1;; ++n) {
    // Disarms the previous fault before restore(), and FailAt restarts the counters after it, so
    // restoring neither fails nor uses up steps if it goes through fs.
    fs->Reset();
    restore();
    fs->FailAt(Step::kAny, n);
    run();
    if (!fs->fired()) break;
    ++failed_runs;
    check(n, NthStep(*fs, n));
  }
  fs->Reset();
  return failed_runs;
}

}  // namespace test
}  // namespace tovalmere
