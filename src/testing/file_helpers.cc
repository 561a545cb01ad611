// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/file_helpers.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace tovalmere {
namespace test {

namespace {

// Read-only files must be made writable before Windows lets them go.
void RemoveAll(const fs::path& path) {
  std::error_code ec;
  // The iterator enters a subfolder only on the increment after yielding it, so the rights added
  // here also let that subfolder be listed. An error ends the loop quietly.
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ec2;
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                    ec2);
  }
  // The loop leaves out path itself. When path is a plain file the loop ends at once and this is
  // the only change of rights.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

}  // namespace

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

TempDir::TempDir(const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  std::ostringstream name;
  // The random number tells processes apart, the counter the folders of one process.
  name << prefix << rd() << "-" << counter++;
  fs::path p = fs::temp_directory_path() / name.str();
  fs::create_directories(p);
  path_ = p.string();
  // File() and SubDir() append names directly, so the separator has to be there.
  if (path_.empty() || path_.back() != Sep()) path_ += Sep();
}

TempDir::~TempDir() { RemoveAll(path_); }

std::string TempDir::SubDir(const std::string& name) const {
  fs::create_directories(path_ + name);
  return path_ + name + Sep();
}

std::vector<std::string> TempDir::Names() const { return NamesIn(path_); }

// Keeps the folder itself, so path() remains usable.
void TempDir::Clear() const {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path_, ec))
    RemoveAll(entry.path());
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error still shows in good(). A failed open has
  // already set the fail state.
  out.close();
  return out.good();
}

bool ReadBytes(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in.good()) return false;
  std::ostringstream s;
  // Inserting an empty file sets the fail bit of s, not of in; the result is an empty string and
  // still true.
  s << in.rdbuf();
  *bytes = s.str();
  return true;
}

// True for a folder as well; an error counts as absent.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

void MakeReadOnly(const std::string& path) {
  fs::permissions(
      path,
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
}

// Gives back the owner's write bit only, so it does not fully undo MakeReadOnly.
void MakeWritable(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

// Shifts an unsigned copy, which is well defined for negative values: -2 gives FE FF FF FF, 258
// gives 02 01 00 00.
std::string Le32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

// Takes the bits through memcpy; 1.0 gives six zero bytes, then F0 3F.
std::string LeDouble(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  std::string s(8, '\0');
  for (int i = 0; i < 8; ++i) s[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

}  // namespace test
}  // namespace tovalmere
