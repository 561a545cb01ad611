// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Two host programs (tests/host/turn_host.c, each loading the library as a
// host does) store messages in one account at the same time, in each way a
// message goes in: at the end, in the middle, into a history begun by
// either, and while a third program merges another account into the same
// histories. They take turns: no call is refused, and every message is in
// its history exactly once.

#include <map>
#include <set>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "gtest/gtest.h"
#include "history/event_reader.h"
#include "history/scramble.h"
#include "platform/buffered_file.h"
#include "testing/file_helpers.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

constexpr int kCalls = 600;
constexpr int32_t kContact = 4242;  // as turn_host.c
constexpr int32_t kOwner = 777;

// A started program; Wait gives its exit status.
class Program {
 public:
  explicit Program(const std::vector<std::string>& args) {
#if defined(_WIN32)
    std::string line;
    for (const std::string& a : args) line += "\"" + a + "\" ";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    started_ = ::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, &si, &pi_) != 0;
#else
    std::vector<char*> argv;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    started_ = ::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(),
                             environ) == 0;
#endif
  }
  int Wait() {
    if (!started_) return -1;
#if defined(_WIN32)
    ::WaitForSingleObject(pi_.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(pi_.hProcess, &code);
    ::CloseHandle(pi_.hProcess);
    ::CloseHandle(pi_.hThread);
    return static_cast<int>(code);
#else
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
#endif
  }

 private:
  bool started_ = false;
#if defined(_WIN32)
  PROCESS_INFORMATION pi_ = {};
#else
  pid_t pid_ = 0;
#endif
};

// How often each plain text stands in the history at path, and whether
// every byte of it belongs to a complete event.
std::map<std::string, int> Texts(const std::string& path, bool* whole) {
  std::map<std::string, int> texts;
  *whole = false;
  BufferedReader file;
  if (!BufferedReader::OpenExisting(DefaultFileSystem(), path, &file).ok())
    return texts;
  EventReader reader(&file, EventReader::Options());
  Event e;
  int64_t bytes = 0;
  while (reader.Next(&e)) {
    std::string text(e.text->Bytes, static_cast<size_t>(e.head.TextLen));
    UnscrambleText(&text[0], text.size(), e.head.SenderUin);
    ++texts[text];
    bytes += static_cast<int64_t>(sizeof e.head) + e.head.TextLen;
  }
  *whole = bytes == file.Size();
  return texts;
}

test::Record Msg(int32_t sender, double time, const std::string& plain) {
  test::Record r{1, sender, time, 4, plain};
  ScrambleText(&r.text[0], r.text.size(), sender);
  return r;
}

// n messages "tag i" across 39000..39001, the first at 39000 + shift.
std::string Span(const std::string& tag, int n, double shift) {
  std::vector<test::Record> records;
  for (int i = 0; i < n; ++i) {
    records.push_back(Msg(i % 2 ? kOwner : kContact,
                          39000 + shift + i / double(n),
                          tag + " " + std::to_string(i)));
  }
  return test::HistoryBytes(records);
}

std::string NoSeparator(std::string folder) {
  folder.pop_back();
  return folder;
}

struct Mode {
  const char* name;
  const char* add;  // turn_host's way of adding
  bool merge;       // a third program merges another account in meanwhile
};

TEST(TurnTakingTest, TwoHostsTakeTurnsAndLoseNothing) {
  const Mode kModes[] = {
      {"at the end", "end", false},
      {"in the middle", "middle", false},
      {"into a history either begins", "new", false},
      {"at the end while a merge runs", "end", true},
  };
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    test::TempDir dir;
    const std::string folder = dir.SubDir("account");
    const std::string other = dir.SubDir("other");
    const std::string history = folder + std::to_string(kContact);
    std::set<std::string> before;
    if (std::string(mode.add) != "new") {
      test::WriteFile(history, Span("old", 40, 0));
      for (int i = 0; i < 40; ++i) before.insert("old " + std::to_string(i));
    }
    if (mode.merge) {
      test::WriteFile(other + std::to_string(kContact),
                      Span("merged", 30, 0.001));
      for (int i = 0; i < 30; ++i) before.insert("merged " + std::to_string(i));
    }
    const std::string stop = dir.File("stop");

    std::vector<Program> writers;
    for (const char* w : {"1", "2"}) {
      writers.emplace_back(std::vector<std::string>{
          TOVALMERE_TURN_HOST, TOVALMERE_LIBRARY, "add", mode.add,
          NoSeparator(folder), w, std::to_string(kCalls)});
    }
    std::vector<Program> merger;
    if (mode.merge) {
      merger.emplace_back(std::vector<std::string>{
          TOVALMERE_TURN_HOST, TOVALMERE_LIBRARY, "merge", NoSeparator(other),
          NoSeparator(folder), stop});
    }
    for (Program& w : writers) EXPECT_EQ(0, w.Wait()) << "calls refused";
    test::WriteFile(stop, "");
    for (Program& m : merger) EXPECT_EQ(0, m.Wait()) << "merges refused";

    // Every message once, in a history of whole events.
    std::map<std::string, int> found;
    std::vector<std::string> paths;
    if (std::string(mode.add) == "new") {
      for (int i = 0; i < kCalls; ++i)
        paths.push_back(folder + std::to_string(5000 + i));
    } else {
      paths.push_back(history);
    }
    for (const std::string& path : paths) {
      bool whole = false;
      for (const auto& t : Texts(path, &whole)) found[t.first] += t.second;
      EXPECT_TRUE(whole) << path;
    }
    std::set<std::string> expected = before;
    for (int w = 1; w <= 2; ++w) {
      for (int i = 0; i < kCalls; ++i)
        expected.insert("w" + std::to_string(w) + " " + std::to_string(i));
    }
    int wrong = 0;
    for (const std::string& t : expected) {
      const auto it = found.find(t);
      const int n = it == found.end() ? 0 : it->second;
      if (n != 1 && ++wrong <= 10)
        ADD_FAILURE() << t << " is there " << n << " times";
    }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(expected.size(), found.size());
  }
}

}  // namespace
}  // namespace tovalmere
