// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "bench_util.h"

// Runs work in a separate process under a time limit, either by spawning this executable afresh or
// by forking. Both ways end in WaitWithin, which polls the child and kills it at the deadline. The
// memory figure travels through a file: WritePeakKiB writes it in the measured process, and the
// parent reads it back after exit status 0.
extern char** environ;

namespace tovalmere {
namespace bench {

namespace {

// Waits for the child pid; false when it had to be killed at the deadline.
bool WaitWithin(pid_t pid, double limit_seconds, int* status) {
  const double deadline = Now() + limit_seconds;
  for (;;) {
    // Polled before the clock is checked, so a child that finished during the last sleep still
    // counts as in time.
    const pid_t got = ::waitpid(pid, status, WNOHANG);
    if (got == pid) return true;
    if (got < 0 && errno != EINTR)
      Fatal(std::string("waitpid: ") + std::strerror(errno));
    if (Now() > deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    ::usleep(20000);
  }
}

}  // namespace

int64_t RunSelfForPeakKiB(const std::vector<std::string>& args,
                          const std::string& peak_file, double limit_seconds) {
  const std::string self = "/proc/self/exe";
  const std::string peak_arg = "--peak_out=" + peak_file;
  // A figure left by an earlier run must not pass for this one: if the child exits with 0 but
  // writes nothing, ReadWholeFile ends the program.
  RemoveTree(peak_file);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("tovalmere_bench"));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(const_cast<char*>(peak_arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int err =
      ::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0)
    Fatal(std::string("cannot start a child: ") + std::strerror(err));
  int status = 0;
  if (!WaitWithin(pid, limit_seconds, &status)) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Fatal("child " + (args.empty() ? std::string() : args[0]) + " failed");
  }
  return std::atoll(ReadWholeFile(peak_file).c_str());
}

bool RunForkedWithin(const std::function<void()>& fn, double limit_seconds) {
  // Output still buffered here would be duplicated into the child and could appear twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) Fatal(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    fn();
    // _Exit skips exit handlers and the flushing of stdio, so fn must flush whatever it prints.
    std::_Exit(0);
  }
  int status = 0;
  if (!WaitWithin(pid, limit_seconds, &status)) return false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fatal("a forked run failed");
  return true;
}

void WritePeakKiB(const std::string& path) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) {
      // atoll skips the blanks after the label and stops at the unit: "VmHWM:   5124 kB" is
      // written as 5124.
      WriteWholeFile(path, std::to_string(std::atoll(line.c_str() + 6)) + "\n");
      return;
    }
  }
  Fatal("no VmHWM in /proc/self/status");
}

}  // namespace bench
}  // namespace tovalmere
