// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Failing every file-system step of an operation in turn. A test sets up a
// fixture folder, runs the operation once with nothing failing to learn
// what it writes, and then lets SweepFaults run it again and again: first
// with the first step (open, read, write, sync, close, copy, replace,
// remove, list, ...) failing, then the second, and so on until a run ends
// before it reaches the step to fail. After every run the test checks what
// must hold whatever failed: each file as it was or as the clean run left
// it, nothing else in the folder, and an outcome that says which.

#ifndef TOVALMERE_TESTING_FAULT_SWEEP_H_
#define TOVALMERE_TESTING_FAULT_SWEEP_H_

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/fault_file_system.h"

namespace tovalmere {
namespace test {

// The files under a folder, by path relative to it ('/'-separated), with
// their bytes and last-write times. Subfolders are entries ending in '/'.
struct FileState {
  std::string bytes;
  std::filesystem::file_time_type mtime;
};
using FolderState = std::map<std::string, FileState>;

FolderState ReadFolder(const std::string& folder);
// Empties folder and puts state back, last-write times included, so that a
// run sees the same fixture every time.
void WriteFolder(const std::string& folder, const FolderState& state);

// Compares the folder's state after a run that had a step fail with the
// state before and after a run without failure: every file must hold its
// old bytes (or be absent, if it was) or the bytes of the clean run, and no
// other file may exist (a working file left behind, say). Returns one line
// per difference; empty when all holds. Last-write times are not compared.
std::string OldOrNew(const FolderState& before, const FolderState& clean,
                     const FolderState& now);

// The same for operations that take several atomic steps, each of which
// leaves a file complete in a state of its own (a history put in order
// before a merge that then fails): every file must be as in one of states.
std::string AsInOneOf(const std::vector<const FolderState*>& states,
                      const FolderState& now);

// The bytes of one file of a state; "<absent>" when it has none.
std::string BytesOf(const FolderState& state, const std::string& name);
bool SameFile(const FolderState& a, const FolderState& b,
              const std::string& name);

// Runs run() once for every step of fs failing in turn, counting from the
// first, until a run does not reach the step to fail. restore() is called
// before each run; check(n, what) after each run that had step n fail, what
// naming the step ("write /tmp/x/123.tmp"). Returns the number of such
// runs. fs is reset afterwards.
int SweepFaults(
    FaultFileSystem* fs, const std::function<void()>& restore,
    const std::function<void()>& run,
    const std::function<void(int n, const std::string& what)>& check);

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_FAULT_SWEEP_H_
