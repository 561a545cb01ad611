// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// How far a long operation has come, as one line on standard error that
// each step overwrites: "tovalmere: 3 of 10 contacts done". Shown only while
// a person watches (Console::progress), so that scripts and logs never see
// it.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_PROGRESS_LINE_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_PROGRESS_LINE_H_

#include <cstddef>
#include <string>

#include "cli/command.h"

namespace tovalmere {

class ProgressLine final {
 public:
  // units names what is counted ("contacts", "files").
  ProgressLine(Console* console, const char* units)
      : console_(console), units_(units) {}
  ~ProgressLine() { Clear(); }

  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Replaces the line with done of total; once all are done it is only
  // cleared.
  void Show(size_t done, size_t total);

  // Blanks the line, so that other output can take its place.
  void Clear();

 private:
  Console* const console_;
  const char* const units_;
  std::string shown_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_PROGRESS_LINE_H_
