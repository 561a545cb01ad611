// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/disk_image.h"

#include <cstdio>

namespace tovalmere {
namespace test {

bool operator==(const FileImage& a, const FileImage& b) {
  return a.bytes == b.bytes && a.dos_time == b.dos_time &&
         a.read_only == b.read_only;
}

bool operator==(const DiskImage& a, const DiskImage& b) {
  return a.separator == b.separator && a.folders == b.folders &&
         a.files == b.files;
}

std::string FolderOf(const std::string& path, char separator) {
  size_t at = path.find_last_of(separator);
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string NameOf(const std::string& path, char separator) {
  size_t at = path.find_last_of(separator);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string Describe(const DiskImage& image) {
  std::string out;
  for (const auto& [path, file] : image.files) {
    // FNV-1a: enough to tell two versions of a file apart in a message.
    uint32_t h = 2166136261u;
    for (unsigned char c : file.bytes) h = (h ^ c) * 16777619u;
    char line[64];
    std::snprintf(line, sizeof line, " %zu bytes #%08x%s\n", file.bytes.size(),
                  static_cast<unsigned>(h), file.read_only ? " read-only" : "");
    out += "  " + path + line;
  }
  return out;
}

}  // namespace test
}  // namespace tovalmere
