// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/progress_line.h"

#include <cstdio>
#include <ostream>

namespace tovalmere {

std::string Megabytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

void ProgressLine::Draw(const std::string& text) {
  if (!console_->progress) return;
  *console_->err << '\r' << text;
  if (text.size() < shown_.size())
    *console_->err << std::string(shown_.size() - text.size(), ' ');
  *console_->err << std::flush;
  shown_ = text;
}

void ProgressLine::Show(size_t done, size_t total) {
  if (done >= total) {
    Clear();
    return;
  }
  Draw("tovalmere: " + std::to_string(done) + " of " + std::to_string(total) +
       " " + units_ + " done");
}

void ProgressLine::Clear() {
  if (shown_.empty()) return;
  *console_->err << '\r' << std::string(shown_.size(), ' ') << '\r'
                 << std::flush;
  shown_.clear();
}

void AccountProgress::Update(size_t contacts_done, int64_t bytes_done) {
  if (!console()->progress) return;
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  drawn_ = true;
  Draw(std::string("tovalmere: ") + doing_ + " " +
       std::to_string(contacts_done) + " of " + std::to_string(contacts_) +
       " contacts, " + Megabytes(bytes_done) + " of " + Megabytes(bytes_));
}

}  // namespace tovalmere
