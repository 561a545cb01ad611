// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "exports/frame.h"

#include <cstring>

namespace tovalmere {

std::string TakeLengthPrefixed(const uint8_t* arg) {
  if (arg == nullptr) return std::string();
  // The export's own 256-byte storage: the count and up to 255 bytes.
  char storage[1 + kMaxArgumentLength];
  size_t n = arg[0];
  std::memcpy(storage, arg + 1, n);
  return std::string(storage, n);
}

void EndWithSeparator(std::string* folder, char separator) {
  if (folder->empty() || folder->back() != separator)
    folder->push_back(separator);
  if (folder->size() > kMaxArgumentLength) folder->resize(kMaxArgumentLength);
}

char* CopyTextBounded(char* dest, const char* src, uint32_t max_len) {
  uint32_t n = 0;
  while (n < max_len && src[n] != '\0') {
    dest[n] = src[n];
    ++n;
  }
  dest[n] = '\0';
  return dest;
}

void HandBackReport(const std::string& report, char* buffer, uint32_t capacity,
                    uint16_t* report_len) {
  if (report_len != nullptr)
    *report_len = static_cast<uint16_t>(report.size() & 0xFFFF);
  if (buffer != nullptr) CopyTextBounded(buffer, report.c_str(), capacity);
}

}  // namespace tovalmere
