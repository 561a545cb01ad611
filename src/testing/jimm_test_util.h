// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Building Jimm history files byte by byte for the tests.

#ifndef TOVALMERE_TESTING_JIMM_TEST_UTIL_H_
#define TOVALMERE_TESTING_JIMM_TEST_UTIL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "testing/test_util.h"

namespace tovalmere {
namespace test {

struct JimmRecord {
  int32_t number = 1;
  uint8_t direction = 0;
  std::string first = "nick";
  std::string message;
  std::string date = "05.03.2008 14:30:15";
};

inline std::string BigEndianCount(size_t n) {
  return std::string{static_cast<char>((n >> 8) & 0xFF),
                     static_cast<char>(n & 0xFF)};
}

// The signature, 28 bytes that are never read, then the contact number text
// at offset 30, padded with zeros to offset 56.
inline std::string JimmHead(const std::string& contact_text) {
  std::string s = "\x02\x85" + std::string(28, 'h') + contact_text;
  if (s.size() < 56) s.resize(56, '\0');
  return s;
}

// One record without the gap that follows it.
inline std::string JimmRecordBytes(const JimmRecord& r) {
  return Le32(r.number) + static_cast<char>(r.direction) +
         BigEndianCount(r.first.size()) + r.first +
         BigEndianCount(r.message.size()) + r.message +
         BigEndianCount(r.date.size()) + r.date;
}

// The head and the records, each followed by an 8-byte gap of zeros.
inline std::string JimmFileBytes(const std::string& contact_text,
                                 const std::vector<JimmRecord>& records) {
  std::string s = JimmHead(contact_text);
  for (const JimmRecord& r : records)
    s += JimmRecordBytes(r) + std::string(8, '\0');
  return s;
}

// Records numbered 1, 2, 3, ... with the given directions, texts and dates.
inline std::vector<JimmRecord> Numbered(std::vector<JimmRecord> records) {
  for (size_t i = 0; i < records.size(); ++i)
    records[i].number = static_cast<int32_t>(i + 1);
  return records;
}

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_JIMM_TEST_UTIL_H_
