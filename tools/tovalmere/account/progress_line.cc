// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/progress_line.h"

#include <ostream>

namespace tovalmere {

void ProgressLine::Show(size_t done, size_t total) {
  Clear();
  if (!console_->progress || done >= total) return;
  shown_ = "tovalmere: " + std::to_string(done) + " of " +
           std::to_string(total) + " " + units_ + " done";
  *console_->err << shown_ << std::flush;
}

void ProgressLine::Clear() {
  if (shown_.empty()) return;
  *console_->err << '\r' << std::string(shown_.size(), ' ') << '\r'
                 << std::flush;
  shown_.clear();
}

}  // namespace tovalmere
