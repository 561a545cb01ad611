// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Helpers shared by the test programs: private temporary folders, whole-file
// reads and writes, and building event records byte by byte.

#ifndef TOVALMERE_TESTING_TEST_UTIL_H_
#define TOVALMERE_TESTING_TEST_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

namespace tovalmere {
namespace test {

// The platform's path separator as the library uses it.
char Sep();

// A fresh empty folder, removed with everything in it when the object goes.
// path() ends with the separator.
class TempDir {
 public:
  TempDir();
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

 private:
  std::string path_;
};

// Names in folder, "." and ".." left out, sorted bytewise.
std::vector<std::string> NamesIn(const std::string& folder);

// Whole-file helpers; they fail the current test on an I/O error.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void RemoveFile(const std::string& path);
void MakeReadOnly(const std::string& path);
void MakeWritable(const std::string& path);
// True when the process can write a file whose write bits are all clear
// (root on POSIX, or Wine run by root): read-only tests skip then.
bool ReadOnlyIsIgnoredByHost(const TempDir& dir);
// True when the test program runs as a Windows program.
bool IsWindowsBuild();

// A record as the library writes it, with its text already scrambled (or
// whatever bytes the test wants there).
struct Record {
  uint8_t event_class = 1;
  int32_t sender = 0;
  double time = 0;
  int32_t msg_type = 4;
  std::string text;  // stored bytes
};
// The 37-byte fixed part followed by the text, little-endian.
std::string RecordBytes(const Record& r);
// A run of records back to back.
std::string HistoryBytes(const std::vector<Record>& records);

// Little-endian helpers for hand-made fixtures.
std::string Le32(int32_t v);
std::string LeDouble(double v);

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_TEST_UTIL_H_
