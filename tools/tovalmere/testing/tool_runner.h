// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// For the tests that run the built tovalmere executable as a process, as
// people and scripts do (tovalmere.exe under Wine in the Windows build), and
// other programs beside it: their standard output, standard error and exit
// status, and histories made of messages as they are meant.

#ifndef TOVALMERE_TOOLS_TOVALMERE_TESTING_TOOL_RUNNER_H_
#define TOVALMERE_TOOLS_TOVALMERE_TESTING_TOOL_RUNNER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "history/scramble.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace test {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Variables set (or, with an empty value, removed) for the child only;
// honoured on POSIX.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs program with args, standard input empty; output goes through files
// of a folder of its own, so the folders under test hold only what the
// program made.
ToolRun RunProgram(const std::string& program,
                   const std::vector<std::string>& args,
                   const Environment& env = {});

// Runs tovalmere with args, in a locale whose code page is 1252 unless env
// says otherwise.
ToolRun Tool(const std::vector<std::string>& args, const Environment& env = {});

// The command line and what it gave, for failure messages.
std::string Describe(const std::vector<std::string>& args, const ToolRun& run);

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A message as it is meant, made into a stored record.
struct Message {
  int32_t sender;
  double time;
  std::u16string text;
  int codepage = 1252;
  uint8_t state = kScrambleInitialState;
  int32_t msg_type = 4;
};

Record MakeRecord(const Message& m);
std::string History(const std::vector<Message>& messages);

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_TESTING_TOOL_RUNNER_H_
