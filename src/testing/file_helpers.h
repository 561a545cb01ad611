// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Files and folders for the test programs and the fuzz targets: private
// temporary folders, whole-file reads and writes, folder listings and
// little-endian fixture bytes. They go straight to the C++ library, not
// through the library's own file layer, so that what they see of a file does
// not depend on the code under test.
//
// No GoogleTest here: the fuzz targets are built where it is not. Failures
// are return values; test_util.h and fuzz_env.h turn them into a failed test
// or an abort.

#ifndef TOVALMERE_TESTING_FILE_HELPERS_H_
#define TOVALMERE_TESTING_FILE_HELPERS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tovalmere {
namespace test {

// The platform's path separator as the library uses it.
char Sep();
// True when the program runs as a Windows program.
bool IsWindowsBuild();

// A fresh empty folder in the system's temporary folder, removed with
// everything in it when the object goes. path() ends with the separator.
class TempDir {
 public:
  TempDir() : TempDir("tovalmere-test-") {}
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + name.
  std::string File(const std::string& name) const { return path_ + name; }
  // Creates the subfolder name and returns its path with a trailing separator.
  std::string SubDir(const std::string& name) const;
  // Names in the folder, "." and ".." left out, sorted bytewise.
  std::vector<std::string> Names() const;
  // Removes everything in the folder, read-only files too.
  void Clear() const;

 private:
  std::string path_;
};

// Names in folder, "." and ".." left out, sorted bytewise; none when the
// folder cannot be listed.
std::vector<std::string> NamesIn(const std::string& folder);

// Writes bytes as the whole file, made or emptied; false on an I/O error.
bool WriteBytes(const std::string& path, const std::string& bytes);
// The file's bytes; false when it cannot be read.
bool ReadBytes(const std::string& path, std::string* bytes);
bool FileExists(const std::string& path);
void MakeReadOnly(const std::string& path);
void MakeWritable(const std::string& path);

// Little-endian helpers for hand-made fixtures.
std::string Le32(int32_t v);
std::string LeDouble(double v);

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_FILE_HELPERS_H_
