// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A process killed at any moment. Each operation runs on inputs of a few
// megabytes in a child process that is sent SIGKILL after a random delay
// within the time a whole run takes; afterwards every history file must
// hold its complete old or its complete new content (or a state the
// operation reaches in one atomic step of its own, such as a history put
// in order before a merge), and none may be missing. Working files a
// killed run leaves beside the histories are no history and are allowed;
// a run after it, to the end, leaves none of them and no second backup
// with the bytes of the first. POSIX only (fork and kill).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/probe.h"
#include "history/rewrite.h"
#include "history/scramble.h"
#include "ops/add_message.h"
#include "ops/merge_until_ordered.h"
#include "ops/renum.h"
#include "ops/splicing.h"
#include "testing/fault_sweep.h"
#include "testing/host_calls.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::FolderState;
using test::Record;

constexpr int kTrials = 100;

// n events of contact and owner, 300-odd bytes each, from first_time on.
std::string BigHistory(int32_t contact, int32_t owner, double first_time,
                       int n) {
  std::vector<Record> records;
  records.reserve(n);
  for (int i = 0; i < n; ++i) {
    const int32_t sender = i % 3 ? contact : owner;
    Record r{1, sender, first_time + i * 0.001, i % 97 == 5 ? 6 : 4,
             "message " + std::to_string(i) + std::string(300, 'm')};
    ScrambleText(&r.text[0], r.text.size(), sender);
    records.push_back(std::move(r));
  }
  return test::HistoryBytes(records);
}

// The history with its second event moved far ahead, so that a merge
// stops on it and the file is rewritten first.
std::string OutOfOrder(std::string bytes, double time) {
  const size_t second =
      37 + 8 + 1 + 300;  // after the first: "message 0", padding
  bytes.replace(second + 9, 8, test::LeDouble(time));
  return bytes;
}

bool IsWorkingFile(const std::string& name) {
  auto ends = [&](const char* s) {
    const std::string suffix = s;
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) ==
               0;
  };
  return ends(".tmp") || ends(".ttt");
}

// What a rerun must not leave: a working file, or two backups of one file
// (NAME.bak, NAME.bak1, ...) with the same bytes. Empty when all is well.
std::string LeftBehind(const FolderState& state) {
  std::map<std::string, std::vector<std::string>> backups;  // of -> names
  for (const auto& [name, file] : state) {
    if (IsWorkingFile(name)) return name + " is left";
    const size_t at = name.rfind(".bak");
    if (at == std::string::npos ||
        name.find_first_not_of("0123456789", at + 4) != std::string::npos) {
      continue;
    }
    for (const std::string& other : backups[name.substr(0, at)]) {
      if (state.at(other).bytes == file.bytes)
        return name + " and " + other + " hold the same bytes";
    }
    backups[name.substr(0, at)].push_back(name);
  }
  return "";
}

class CrashTest : public ::testing::Test {
 protected:
  // Runs op on the fixture in dir_: once to completion, to learn the new
  // state and how long a run takes, then kTrials times killed after a
  // random delay within that time.
  void KillAtRandom(const std::function<void()>& op) {
    const FolderState before = test::ReadFolder(dir_.path());
    // The shortest of a few runs: the first one also warms the caches.
    std::chrono::microseconds run_time = std::chrono::microseconds::max();
    for (int i = 0; i < 3; ++i) {
      test::WriteFolder(dir_.path(), before);
      const auto start = std::chrono::steady_clock::now();
      ASSERT_EQ(0, RunChild(op, -1));
      run_time = std::min(run_time,
                          std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start));
    }
    const FolderState after = test::ReadFolder(dir_.path());
    ASSERT_NE("", test::OldOrNew(before, before, after))
        << "the operation changed nothing";

    std::vector<const FolderState*> allowed = {&before, &after};
    for (const FolderState& s : between_) allowed.push_back(&s);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int64_t> delay(0, run_time.count());
    int killed = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
      test::WriteFolder(dir_.path(), before);
      const int64_t us = delay(random);
      killed += RunChild(op, us) == SIGKILL;
      FolderState now = test::ReadFolder(dir_.path());
      for (auto it = now.begin(); it != now.end();) {
        it = IsWorkingFile(it->first) ? now.erase(it) : std::next(it);
      }
      const std::string wrong = test::AsInOneOf(allowed, now);
      ASSERT_EQ("", wrong) << "trial " << trial << ", killed after " << us
                           << " us";
      // Run again to the end, it leaves what one whole run leaves: none of
      // the working files the kill left, and no second backup of a file.
      ASSERT_EQ(0, RunChild(op, -1)) << "trial " << trial;
      ASSERT_EQ("", LeftBehind(test::ReadFolder(dir_.path())))
          << "trial " << trial << ", killed after " << us << " us";
    }
    // Most kills must land while the operation runs, or nothing was shown.
    EXPECT_GE(killed, kTrials / 10)
        << "of " << kTrials << " runs of " << run_time.count() << " us";
    std::printf("%d of %d runs killed, a run takes %lld us\n", killed, kTrials,
                static_cast<long long>(run_time.count()));
  }

  // Runs op in a child; kills it after delay_us unless that is negative.
  // Returns the signal that ended the child, 0 when it exited normally.
  static int RunChild(const std::function<void()>& op, int64_t delay_us) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      op();
      ::_exit(0);
    }
    if (delay_us >= 0) {
      ::usleep(static_cast<useconds_t>(delay_us));
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
  }

  // Allows the state in which name was put in order by the rewrite.
  void AllowRewritten(const std::string& name) {
    test::TempDir side;
    test::WriteFile(side.File("1"), test::ReadFile(dir_.File(name)));
    ASSERT_TRUE(
        RewriteHistoryInOrder(DefaultFileSystem(), side.File("1")).ok());
    FolderState state = test::ReadFolder(dir_.path());
    state[name].bytes = test::ReadFile(side.File("1"));
    between_.push_back(state);
  }

  test::TempDir dir_;
  std::vector<FolderState> between_;
};

TEST_F(CrashTest, AddMessage) {
  // About 4 MB, the message going near the front: the whole file is copied.
  test::WriteFile(dir_.File("123"), BigHistory(123, 777, 39000, 12000));
  const std::string path = dir_.File("123");
  KillAtRandom([&] {
    if (test::HostAddMessage(DefaultFileSystem(), path, 1, 777, 39000.0015,
                             "new") != kAddOk) {
      ::_exit(3);
    }
  });
}

TEST_F(CrashTest, ReNum) {
  // FileA out of order: it is rewritten, then merged into FileB.
  test::WriteFile(dir_.File("555"),
                  OutOfOrder(BigHistory(555, 123, 39000.0005, 6000), 39100));
  test::WriteFile(dir_.File("123"), BigHistory(123, 555, 39000, 6000));
  AllowRewritten("555");
  const std::string a = dir_.File("555"), b = dir_.File("123");
  KillAtRandom([&] {
    if (test::HostRenum(DefaultFileSystem(), a, b) != TOVALMERE_RENUM_OK)
      ::_exit(3);
  });
}

TEST_F(CrashTest, Splicing) {
  const std::string from = dir_.SubDir("from"), to = dir_.SubDir("to");
  // Copies (one over a file that is no history) and merges, one of them
  // after its source is put in order.
  test::WriteFile(from + "100", BigHistory(100, 111, 39000, 2500));
  test::WriteFile(from + "200", BigHistory(200, 111, 39000.0005, 2500));
  test::WriteFile(to + "200", BigHistory(200, 222, 39000, 2500));
  test::WriteFile(from + "300",
                  OutOfOrder(BigHistory(300, 111, 39000.0005, 2500), 39100));
  test::WriteFile(to + "300", BigHistory(300, 222, 39000, 2500));
  test::WriteFile(from + "400", BigHistory(400, 111, 39000, 2500));
  test::WriteFile(to + "400", "no history");
  AllowRewritten("from/300");
  KillAtRandom([&] {
    std::string report;
    if (test::HostSplicing(DefaultFileSystem(), from, to, &report) !=
            kSplicingOk ||
        report.find(" - error: ") != std::string::npos) {
      ::_exit(3);
    }
  });
}

}  // namespace
}  // namespace tovalmere
