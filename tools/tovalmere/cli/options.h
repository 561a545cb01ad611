// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The options more than one command takes: --codepage, --state and contact
// or owner numbers. Each is checked while the line is parsed, so a bad value
// is bad usage (exit status 2) before any file is touched.

#ifndef TOVALMERE_TOOLS_TOVALMERE_CLI_OPTIONS_H_
#define TOVALMERE_TOOLS_TOVALMERE_CLI_OPTIONS_H_

#include <cstdint>
#include <functional>
#include <string>

#include "text/codepage_choice.h"
#include "history/scramble.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tovalmere {

// The initial scrambling state to read texts with.
struct StateChoice {
  bool automatic = false;  // find it from the texts
  uint8_t value = kScrambleInitialState;
};

// "auto", or a number 0 to 255, decimal or hexadecimal ("0x5A").
bool ParseStateChoice(const std::string& text, StateChoice* choice);

// A contact or owner number as typed: decimal, 0 to 4294967295 (kept as the
// signed 32-bit value the files hold) or a negative value down to
// -2147483648.
bool ParseUin(const std::string& text, int32_t* uin);

// An option of one value. complaint says what is wrong with a value, or
// gives "" when it is fine; a complaint makes the parse fail with it. A
// value without one is handed to store.
CLI::Option* AddCheckedOption(
    CLI::App* command, const std::string& name, const std::string& type_name,
    const std::string& help,
    std::function<std::string(const std::string&)> complaint,
    std::function<void(const std::string&)> store);

// --codepage N into *codepage, which keeps its value (kAnsiCodePage, the
// system's) when the option is not given.
CLI::Option* AddCodePageOption(CLI::App* command, int* codepage);

// --codepage N|auto into *choice, for the commands that read stored texts;
// auto tells the code page from the texts themselves.
CLI::Option* AddCodePageChoiceOption(CLI::App* command, CodePageChoice* choice);

// --state N|auto into *state; *given tells whether it was. Without
// accepts_auto, --state N alone: auto is bad usage.
CLI::Option* AddStateOption(CLI::App* command, StateChoice* state, bool* given,
                            bool accepts_auto = true);

// An option (or positional) that takes a number as ParseUin reads it.
CLI::Option* AddUinOption(CLI::App* command, const std::string& name,
                          int32_t* uin, const std::string& help);

// --contact N, for the commands over a whole account: *given tells whether
// it was.
CLI::Option* AddContactOption(CLI::App* command, bool* given, int32_t* contact);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_CLI_OPTIONS_H_
