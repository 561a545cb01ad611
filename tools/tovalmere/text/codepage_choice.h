// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Which code page a command reads stored texts in: the one named with
// --codepage N, the one told from the texts with --codepage auto, or the
// system's. On POSIX the system's comes from the locale's language; a
// locale that names none (C, POSIX, C.UTF-8) gives 1252 as a mere guess,
// and the tool says so.

#ifndef TOVALMERE_TOOLS_TOVALMERE_TEXT_CODEPAGE_CHOICE_H_
#define TOVALMERE_TOOLS_TOVALMERE_TEXT_CODEPAGE_CHOICE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tovalmere {

struct Console;

struct CodePageChoice {
  enum class Mode { kSystem, kNamed, kAuto };
  Mode mode = Mode::kSystem;
  int codepage = 0;  // kNamed
};

// "auto" or one of 874, 1250 to 1258. *why says what is wrong otherwise.
bool ParseCodePageChoice(const std::string& text, CodePageChoice* choice,
                         std::string* why);

// The locale the system's code page comes from, when it names no language
// ("C.UTF-8"); empty when it names one, and always on Windows, where the
// code page is a setting of the system.
std::string LanguagelessLocale();

// The code page for the texts of the histories at native_paths (the file
// layer's form), read with state. kSystem and kAuto say on console->err
// what they chose when it is a guess; kAuto falls back on the system's code
// page when the texts do not tell. what names the texts in those lines.
int ResolveCodePage(FileSystem* fs, const CodePageChoice& choice,
                    const std::vector<std::string>& native_paths, uint8_t state,
                    const std::string& what, Console* console);

// ResolveCodePage for the histories of an account, one code page each: the
// named or the system's for all; with kAuto each told from its own texts,
// or, where they tell nothing (plain ASCII, or no code page of ours), the
// one told from all the account's texts. Says on console->err the
// account's guess, the code pages taken when they differ, and each history
// whose own guess was not sure (shown_paths names them for people).
std::vector<int> ResolveCodePages(FileSystem* fs, const CodePageChoice& choice,
                                  const std::vector<std::string>& native_paths,
                                  const std::vector<std::string>& shown_paths,
                                  uint8_t state, const std::string& what,
                                  Console* console);

// "Code page 1251 holds the whole text" for holding (bits of
// kHistoryCodePages), what naming the text; "No code page holds ..." when
// none does.
std::string HoldingSentence(uint32_t holding, const std::string& what);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_TEXT_CODEPAGE_CHOICE_H_
