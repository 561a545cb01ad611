// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The subcommands of `tovalmere`, each one function from its parsed options
// to an exit status. main.cc only parses the command line and calls these;
// results go to console->out, messages to console->err.

#ifndef TOVALMERE_TOOLS_TOVALMERE_COMMANDS_H_
#define TOVALMERE_TOOLS_TOVALMERE_COMMANDS_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "dump_writer.h"
#include "history/scramble.h"
#include "codepage/codepage.h"
#include "platform/file_system.h"

namespace tovalmere {

// Exit statuses.
constexpr int kExitOk = 0;      // success
constexpr int kExitFailed = 1;  // the operation failed, or a file has a problem
constexpr int kExitUsage = 2;   // bad usage

struct Console {
  std::ostream* out;
  std::ostream* err;
  bool progress = false;  // a person watches standard error
};

// Writes "tovalmere: what: why" (or "tovalmere: why") to console->err.
void PrintError(Console* console, const std::string& what, const std::string& why);

// The initial scrambling state to read texts with.
struct StateChoice {
  bool automatic = false;  // find it from the texts
  uint8_t value = kScrambleInitialState;
};

// "auto", or a number 0 to 255, decimal or hexadecimal ("0x5A").
bool ParseStateChoice(const std::string& text, StateChoice* choice);

struct DumpOptions {
  std::string path;  // UTF-8, as typed
  DumpFormat format = DumpFormat::kText;
  int codepage = kAnsiCodePage;
  StateChoice state;
};
int RunDump(FileSystem* fs, const DumpOptions& options, Console* console);

struct CheckOptions {
  std::vector<std::string> paths;
  int codepage = kAnsiCodePage;
  bool state_given = false;  // report how the texts read
  StateChoice state;
};
int RunCheck(FileSystem* fs, const CheckOptions& options, Console* console);

// A contact or owner number as typed: decimal, 0 to 4294967295 (kept as the
// signed 32-bit value the files hold) or a negative value down to
// -2147483648.
bool ParseUin(const std::string& text, int32_t* uin);

struct AddOptions {
  std::string path;
  int32_t sender = 0;
  double time = 0;  // OLE Automation date
  std::string text;  // UTF-8
  uint8_t event_class = 1;
  int codepage = kAnsiCodePage;
};
int RunAdd(FileSystem* fs, const AddOptions& options, Console* console);

int RunSort(FileSystem* fs, const std::string& path, Console* console);

int RunRenum(FileSystem* fs, const std::string& file_a, const std::string& file_b,
             Console* console);

// The folder merge: SOURCE's histories into TARGET's.
int RunMerge(FileSystem* fs, const std::string& source, const std::string& target,
             Console* console);

struct JimmOptions {
  std::string folder;
  int32_t owner = 0;
  int codepage = kAnsiCodePage;
};
int RunJimm(FileSystem* fs, const JimmOptions& options, Console* console);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_COMMANDS_H_
