// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/jimm_merge.h"

#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "history/hist_event.h"

namespace tovalmere {

namespace {

struct Record {
  THistEvent head;
  std::string_view bytes;  // the whole record
};

std::vector<Record> Split(const std::string& records) {
  std::vector<Record> out;
  for (size_t at = 0; at + kEventHeadSize <= records.size();) {
    Record r;
    std::memcpy(&r.head, records.data() + at, kEventHeadSize);
    const size_t size = kEventHeadSize + static_cast<size_t>(r.head.TextLen);
    r.bytes = std::string_view(records).substr(at, size);
    out.push_back(r);
    at += size;
  }
  return out;
}

// The same message at the same Time, the Time as its bytes: the conversion
// gives one date text one Time.
using MessageKey = std::pair<uint64_t, MessageIdentity>;

MessageKey KeyOf(const Record& r) {
  uint64_t time;  // copied: the fixed part's fields are not aligned
  std::memcpy(&time, &r.head.Time, sizeof(time));
  return MessageKey(time, IdentityOf(r.head, r.bytes.substr(kEventHeadSize)));
}

double TimeOf(const Record& r) {
  const double time = r.head.Time;
  return time;
}

}  // namespace

void MergeConvertedRecords(const std::string& earlier, const std::string& later,
                           std::string* merged, size_t* added,
                           size_t* duplicates) {
  const std::vector<Record> a = Split(earlier);
  const std::vector<Record> b = Split(later);
  std::map<MessageKey, size_t> unmatched;
  for (const Record& r : a) ++unmatched[KeyOf(r)];
  std::vector<const Record*> new_ones;
  *added = *duplicates = 0;
  for (const Record& r : b) {
    auto it = unmatched.find(KeyOf(r));
    if (it != unmatched.end() && it->second > 0) {
      --it->second;
      ++*duplicates;
    } else {
      new_ones.push_back(&r);
      ++*added;
    }
  }
  merged->clear();
  merged->reserve(earlier.size() + later.size());
  size_t i = 0, j = 0;
  while (i < a.size() || j < new_ones.size()) {
    const bool take_a =
        j == new_ones.size() ||
        (i < a.size() && !(TimeOf(*new_ones[j]) < TimeOf(a[i])));
    const Record& r = take_a ? a[i++] : *new_ones[j++];
    merged->append(r.bytes.data(), r.bytes.size());
  }
}

}  // namespace tovalmere
