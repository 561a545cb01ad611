// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/test_util.h"

#include <cstdio>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "gtest/gtest.h"

namespace fs = std::filesystem;

namespace tovalmere {
namespace test {

char Sep() {
#ifdef _WIN32
  return '\\';
#else
  return '/';
#endif
}

bool IsWindowsBuild() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  std::ostringstream name;
  name << "tovalmere-test-" << rd() << "-" << counter++;
  fs::path p = fs::temp_directory_path() / name.str();
  fs::create_directories(p);
  path_ = p.string();
  if (path_.empty() || path_.back() != Sep()) path_ += Sep();
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only files must be made writable before Windows lets them go.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::SubDir(const std::string& name) const {
  fs::create_directories(path_ + name);
  return path_ + name + Sep();
}

std::vector<std::string> TempDir::Names() const { return NamesIn(path_); }

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void RemoveFile(const std::string& path) {
  EXPECT_EQ(0, std::remove(path.c_str())) << "cannot remove " << path;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

void MakeReadOnly(const std::string& path) {
  fs::permissions(path,
                  fs::perms::owner_write | fs::perms::group_write |
                      fs::perms::others_write,
                  fs::perm_options::remove);
}

void MakeWritable(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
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

std::string Le32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

std::string LeDouble(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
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
