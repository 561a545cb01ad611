// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A line on standard error that tells a person watching how far a command
// over a whole account has come: contacts and bytes done of the total. It
// is drawn over itself, at most ten times a second, and only when standard
// error is a terminal.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_ACCOUNT_PROGRESS_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_ACCOUNT_PROGRESS_H_

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/command.h"

namespace tovalmere {

class AccountProgress {
 public:
  AccountProgress(Console* console, const char* doing, size_t contacts,
                  int64_t bytes);
  ~AccountProgress() { Clear(); }
  AccountProgress(const AccountProgress&) = delete;
  AccountProgress& operator=(const AccountProgress&) = delete;

  // contacts_done whole histories and bytes_done bytes of all are done.
  void Update(size_t contacts_done, int64_t bytes_done);
  // Takes the line away, before other output.
  void Clear();

 private:
  Console* console_;
  const char* doing_;
  size_t contacts_;
  int64_t bytes_;
  std::string shown_;
  std::chrono::steady_clock::time_point last_{};
};

// "12.3 MB".
std::string Megabytes(int64_t bytes);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_ACCOUNT_PROGRESS_H_
