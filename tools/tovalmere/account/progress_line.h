// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// How far a long command has come, as one line on standard error that each
// step draws over: "tovalmere: 3 of 10 contacts done", or for a whole
// account "tovalmere: exported 3 of 10 contacts, 1.2 MB of 4.0 MB". Shown
// only while a person watches (Console::progress), so that scripts and logs
// never see it.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_PROGRESS_LINE_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_PROGRESS_LINE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/command.h"

namespace tovalmere {

class ProgressLine {
 public:
  // units names what is counted ("contacts", "files").
  ProgressLine(Console* console, const char* units)
      : console_(console), units_(units) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // done of total are done; once all are, the line is only cleared.
  void Show(size_t done, size_t total);
  // Blanks the line, so that other output can take its place.
  void Clear();

 protected:
  // Draws text over the line shown.
  void Draw(const std::string& text);
  Console* console() const { return console_; }

 private:
  Console* const console_;
  const char* const units_;
  std::string shown_;
};

// The line of a command over a whole account, drawn at most ten times a
// second.
class AccountProgress final : public ProgressLine {
 public:
  AccountProgress(Console* console, const char* doing, size_t contacts,
                  int64_t bytes)
      : ProgressLine(console, "contacts"),
        doing_(doing),
        contacts_(contacts),
        bytes_(bytes) {}

  // contacts_done whole histories and bytes_done bytes of all are done.
  void Update(size_t contacts_done, int64_t bytes_done);

 private:
  const char* doing_;
  size_t contacts_;
  int64_t bytes_;
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
};

// "12.3 MB".
std::string Megabytes(int64_t bytes);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_PROGRESS_LINE_H_
