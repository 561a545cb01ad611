// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/private_files.h"

#include <sys/stat.h>

#include <atomic>

namespace tovalmere {

namespace {
std::atomic<uint32_t> denied{0};
}  // namespace

uint32_t KeepAsPrivateAs(const std::vector<std::string>& histories) {
  mode_t deny = 0;
  for (const std::string& h : histories) {
    struct stat st;
    if (::stat(h.c_str(), &st) == 0) deny |= ~st.st_mode & 077;
  }
  // The process's mask is the one rule every way of making a file obeys,
  // SQLite's own included.
  const mode_t old = ::umask(0);
  ::umask(old | deny);
  denied = deny;
  return deny;
}

uint32_t DeniedBits() { return denied; }

}  // namespace tovalmere
