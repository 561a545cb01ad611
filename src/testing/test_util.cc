// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/test_util.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gtest/gtest.h"

namespace fs = std::filesystem;

namespace tovalmere {
namespace test {

void WriteFile(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteBytes(path, bytes)) << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(ReadBytes(path, &bytes)) << "cannot read " << path;
  return bytes;
}

void CopyLastWriteTime(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::last_write_time(
      to, std::filesystem::last_write_time(from, ec), ec);
  EXPECT_FALSE(ec) << "cannot set the time of " << to << ": " << ec.message();
}

void RemoveFile(const std::string& path) {
  EXPECT_EQ(0, std::remove(path.c_str())) << "cannot remove " << path;
}

bool ReadOnlyIsIgnoredByHost(const TempDir& dir) {
  if (!IsWindowsBuild()) return false;  // the POSIX layer refuses them itself
  std::string probe = dir.File("ro-probe");
  WriteFile(probe, "x");
  MakeReadOnly(probe);
  bool writable = false;
  {
    std::ofstream out(probe, std::ios::binary | std::ios::app);
    writable = out.good();
  }
  MakeWritable(probe);
  std::error_code ec;
  fs::remove(probe, ec);
  return writable;
}

std::string RecordBytes(const Record& r) {
  std::string s = Le32(-1);
  s += static_cast<char>(r.event_class);
  s += Le32(r.sender);
  s += LeDouble(r.time);
  s += Le32(12) + Le32(1) + Le32(4) + Le32(r.msg_type);
  s += Le32(static_cast<int32_t>(r.text.size()));
  s += r.text;
  return s;
}

std::string HistoryBytes(const std::vector<Record>& records) {
  std::string s;
  for (const auto& r : records) s += RecordBytes(r);
  return s;
}

}  // namespace test
}  // namespace tovalmere
