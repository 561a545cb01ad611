// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "platform/listing_order.h"

#include <algorithm>

namespace tovalmere {

bool ListedBefore(const std::string& a, const std::string& b) {
  auto rank = [](const std::string& n) {
    return n == "." ? 0 : n == ".." ? 1 : 2;
  };
  int ra = rank(a), rb = rank(b);
  if (ra != rb || ra < 2) return ra < rb;
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 'a' + 'A');
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Unsigned byte order, as std::string compares through char_traits<char>.
  return a < b;
}

}  // namespace tovalmere
