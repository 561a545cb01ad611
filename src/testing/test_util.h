// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Helpers shared by the test programs: whole-file reads and writes that fail
// the current test, and building event records byte by byte. The folders and
// files themselves come from file_helpers.h.

#ifndef TOVALMERE_TESTING_TEST_UTIL_H_
#define TOVALMERE_TESTING_TEST_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testing/file_helpers.h"

namespace tovalmere {
namespace test {

// Whole-file helpers; they fail the current test on an I/O error.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
void RemoveFile(const std::string& path);
// Gives to the last-write time of from.
void CopyLastWriteTime(const std::string& from, const std::string& to);
// True when the process can write a file whose write bits are all clear
// (root on POSIX, or Wine run by root): read-only tests skip then.
bool ReadOnlyIsIgnoredByHost(const TempDir& dir);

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

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_TEST_UTIL_H_
