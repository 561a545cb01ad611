// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "text/codepage_choice.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>

#include "codepage/codepage.h"
#include "codepage/codepage_held.h"
#include "text/codepage_guess.h"
#include "cli/command.h"
#include "account/history_walk.h"

namespace tovalmere {

bool ParseCodePageChoice(const std::string& text, CodePageChoice* choice,
                         std::string* why) {
  if (text == "auto") {
    if (!CodePageGuesser::Available()) {
      *why =
          "--codepage auto is not available in this build (it has no charset "
          "detector); "
          "name the code page";
      return false;
    }
    choice->mode = CodePageChoice::Mode::kAuto;
    return true;
  }
  const int cp = std::atoi(text.c_str());
  if (text.empty() || text.size() > 5 ||
      text.find_first_not_of("0123456789") != std::string::npos ||
      cp == kAnsiCodePage || !IsSupportedCodePage(cp)) {
    *why =
        "code page " + text + " is not supported (874, 1250 to 1258, or auto)";
    return false;
  }
  choice->mode = CodePageChoice::Mode::kNamed;
  choice->codepage = cp;
  return true;
}

std::string LanguagelessLocale() {
#ifdef _WIN32
  return std::string();
#else
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') {
      name = value;
      break;
    }
  }
  const std::string language = name.substr(0, name.find_first_of("_.@"));
  if (!language.empty() && language != "C" && language != "POSIX")
    return std::string();
  return name.empty() ? "none set" : name;
#endif
}

namespace {

CodePageGuess GuessFromFiles(FileSystem* fs,
                             const std::vector<std::string>& paths,
                             uint8_t state) {
  CodePageGuesser guesser;
  WalkOptions options;
  options.text = WalkOptions::Text::kCodePage;
  options.state = state;
  // A share of the sample from every history, so that one long history
  // does not speak for all.
  const size_t share =
      paths.empty() ? 0 : CodePageGuesser::kMaxSampleBytes / paths.size() + 1;
  for (const std::string& path : paths) {
    if (guesser.full()) break;
    HistoryKind kind;
    std::string why;
    std::unique_ptr<HistoryWalk> walk;
    if (!HistoryWalk::Open(fs, path, false, 0, options, &kind, &why, &walk)
             .ok() ||
        !walk) {
      continue;
    }
    WalkPiece piece;
    size_t taken = 0;
    while (taken < share && !guesser.full() && walk->Next(&piece)) {
      if (piece.kind != WalkPiece::Kind::kEvent) continue;
      guesser.AddText(piece.text);
      taken += piece.text.size();
    }
  }
  return guesser.Guess();
}

// Whether a guess from a history's own texts is one to say nothing of.
bool Sure(const CodePageGuess& g) {
  return g.found && g.parts >= 2 && g.agreeing * 2 > g.parts;
}

}  // namespace

std::vector<int> ResolveCodePages(FileSystem* fs, const CodePageChoice& choice,
                                  const std::vector<std::string>& native_paths,
                                  const std::vector<std::string>& shown_paths,
                                  uint8_t state, const std::string& what,
                                  Console* console) {
  if (choice.mode != CodePageChoice::Mode::kAuto) {
    return std::vector<int>(
        native_paths.size(),
        ResolveCodePage(fs, choice, native_paths, state, what, console));
  }
  // Each history's own sample, and a share of each for the account's.
  // Enough to tell a history's code page by (some hundred messages),
  // little enough that an account of hundreds of histories is told fast.
  constexpr size_t kOwnSample = CodePageGuesser::kMaxSampleBytes / 16;
  const size_t share =
      native_paths.empty()
          ? 0
          : CodePageGuesser::kMaxSampleBytes / native_paths.size() + 1;
  std::vector<CodePageGuess> own(native_paths.size());
  std::vector<std::vector<std::string>> shares(native_paths.size());
  WalkOptions options;
  options.text = WalkOptions::Text::kCodePage;
  options.state = state;
  auto guess = [&](size_t i) {
    HistoryKind kind;
    std::string why;
    std::unique_ptr<HistoryWalk> walk;
    if (!HistoryWalk::Open(fs, native_paths[i], false, 0, options, &kind, &why,
                           &walk)
             .ok() ||
        !walk) {
      own[i].ascii_only = true;  // nothing to read: nothing to say
      return;
    }
    CodePageGuesser guesser;
    WalkPiece piece;
    size_t taken = 0;
    while (taken < kOwnSample && walk->Next(&piece)) {
      if (piece.kind != WalkPiece::Kind::kEvent) continue;
      guesser.AddText(piece.text);
      if (taken < share) shares[i].push_back(piece.text);
      taken += piece.text.size();
    }
    own[i] = guesser.Guess();
  };
  // The detector takes its time: the histories are told on a few threads
  // where the file system bears them.
  const size_t threads =
      fs->ThreadSafe()
          ? std::min<size_t>({8, std::max(1u, std::thread::hardware_concurrency()),
                              native_paths.size()})
          : 1;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < native_paths.size();) guess(i);
  };
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  CodePageGuesser account;
  for (const std::vector<std::string>& texts : shares) {
    for (const std::string& text : texts) account.AddText(text);
  }
  const CodePageGuess whole = account.Guess();
  const int system = SystemAnsiCodePage();
  const int fallback = whole.found ? whole.codepage : system;
  *console->err << "tovalmere: " << what << ": "
                << DescribeCodePageGuess(whole)
                << (whole.found ? std::string()
                                : "; reading them as the system's code page " +
                                      std::to_string(system))
                << '\n';
  std::vector<int> codepages(native_paths.size(), fallback);
  std::map<int, size_t> used;
  for (size_t i = 0; i < own.size(); ++i) {
    const CodePageGuess& g = own[i];
    if (g.found) codepages[i] = g.codepage;
    ++used[codepages[i]];
    if (g.ascii_only || Sure(g)) continue;
    *console->err << "tovalmere: " << shown_paths[i] << ": not sure of its "
                  << "code page, read as " << codepages[i] << ": "
                  << DescribeCodePageGuess(g) << '\n';
  }
  if (used.size() > 1) {
    std::string list;
    for (const auto& u : used) {
      list += (list.empty() ? "" : ", ") + std::to_string(u.first) + " for " +
              std::to_string(u.second) +
              (u.second == 1 ? " history" : " histories");
    }
    *console->err << "tovalmere: " << what
                  << ": each history read in its own code page: " << list
                  << '\n';
  }
  return codepages;
}

int ResolveCodePage(FileSystem* fs, const CodePageChoice& choice,
                    const std::vector<std::string>& native_paths, uint8_t state,
                    const std::string& what, Console* console) {
  if (choice.mode == CodePageChoice::Mode::kNamed) return choice.codepage;
  const int system = SystemAnsiCodePage();
  if (choice.mode == CodePageChoice::Mode::kAuto) {
    const CodePageGuess guess = GuessFromFiles(fs, native_paths, state);
    if (guess.found) {
      *console->err << "tovalmere: " << what << ": "
                    << DescribeCodePageGuess(guess) << '\n';
      return guess.codepage;
    }
    *console->err << "tovalmere: " << what << ": "
                  << DescribeCodePageGuess(guess)
                  << "; reading them as the system's code page " << system
                  << '\n';
    return system;
  }
  const std::string locale = LanguagelessLocale();
  if (!locale.empty()) {
    *console->err << "tovalmere: the locale (" << locale
                  << ") names no language: texts are "
                  << "read as code page " << system
                  << ", a guess; name one with --codepage N, or tell it from "
                     "the texts with "
                     "--codepage auto\n";
  }
  return system;
}

std::string HoldingSentence(uint32_t holding, const std::string& what) {
  std::string holders;
  for (size_t i = 0; i < kHistoryCodePageCount; ++i) {
    if ((holding & (1u << i)) == 0) continue;
    holders += (holders.empty() ? "" : ", ") +
               std::to_string(kHistoryCodePages[i]);
  }
  return holders.empty() ? "No code page holds " + what
                         : "Code page " + holders + " holds " + what;
}

}  // namespace tovalmere
