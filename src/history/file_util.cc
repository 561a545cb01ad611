// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/file_util.h"

namespace tovalmere {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int32_t TextToInt(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  unsigned base = 10;
  if (i < n && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  } else if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint32_t value = 0;
  bool any = false;
  for (; i < n; ++i) {
    int d = base == 16 ? HexValue(text[i])
                       : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) return any ? static_cast<int32_t>(value) : 0;
    value = value * base + static_cast<uint32_t>(d);
    any = true;
  }
  if (!any) return 0;
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

std::string LastPathPart(const std::string& text, char separator) {
  size_t at = text.rfind(separator);
  if (at == std::string::npos || at + 1 == text.size()) return text;
  return text.substr(at + 1);
}

bool IsAllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Status OpenExistingFile(FileSystem* fs, const std::string& name, uint32_t mode,
                        std::unique_ptr<RawFile>* file) {
  file->reset();
  static const Access kAccess[] = {Access::kRead, Access::kWrite, Access::kReadWrite};
  static const Share kShare[] = {Share::kNone, Share::kNone, Share::kRead,
                                 Share::kWrite, Share::kReadWrite};
  uint32_t access = mode & 0x3;
  uint32_t share = (mode >> 4) & 0xF;
  if (access == 3 || share > 4) return Status::Invalid(name, "invalid open mode");
  return fs->OpenExisting(name, kAccess[access], kShare[share], file);
}

int32_t GetFileDosTime(FileSystem* fs, const std::string& name) {
  std::unique_ptr<RawFile> file;
  if (!OpenExistingFile(fs, name, 0x41, &file).ok()) return -1;
  int32_t stamp = -1;
  if (!file->DosTime(&stamp).ok()) stamp = -1;
  file->Close();
  return stamp;
}

}  // namespace tovalmere
