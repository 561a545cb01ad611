// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The search index of one page: each word (search_words.h) with the numbers
// of the messages that hold it, and where each day of the page begins, as
// the script search/<page>.js that assets/tovalmere.js loads:
//
//   Tovalmere.index("KEY", {"d": [N, "YYYY-MM-DD", ...],
//                           "w": {"word": [N, +delta, +delta, ...], ...}});
//
// Message numbers rise, so each list holds the first number and then the
// steps between them, which keeps the file small.
//
// Not thread safe.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_INDEX_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_INDEX_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovalmere {

class PageSearchIndex {
 public:
  // REQUIRES: numbers rise from call to call.
  void AddMessage(uint32_t number, std::string_view utf8);
  void AddDay(uint32_t first_number, const std::string& day);

  // The script, words in byte order.
  std::string ToScript(const std::string& key) const;

 private:
  std::unordered_map<std::string, std::vector<uint32_t>> words_;
  std::string scratch_;
  std::vector<std::pair<uint32_t, std::string>> days_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_INDEX_H_
