// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/account_progress.h"

#include <cstdio>

namespace tovalmere {

std::string Megabytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

AccountProgress::AccountProgress(Console* console, const char* doing,
                                 size_t contacts, int64_t bytes)
    : console_(console), doing_(doing), contacts_(contacts), bytes_(bytes) {}

void AccountProgress::Update(size_t contacts_done, int64_t bytes_done) {
  if (!console_->progress) return;
  const auto now = std::chrono::steady_clock::now();
  if (!shown_.empty() && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  const std::string line = std::string("tovalmere: ") + doing_ + " " +
                           std::to_string(contacts_done) + " of " +
                           std::to_string(contacts_) + " contacts, " +
                           Megabytes(bytes_done) + " of " + Megabytes(bytes_);
  *console_->err << '\r' << line;
  if (line.size() < shown_.size())
    *console_->err << std::string(shown_.size() - line.size(), ' ');
  *console_->err << std::flush;
  shown_ = line;
}

void AccountProgress::Clear() {
  if (shown_.empty()) return;
  *console_->err << '\r' << std::string(shown_.size(), ' ') << '\r'
                 << std::flush;
  shown_.clear();
}

}  // namespace tovalmere
