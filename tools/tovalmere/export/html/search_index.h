// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The search data of one page: the words of each message as the word rule
// has them (search/word_rule.h: folded, parted by single spaces), and where
// each day of the page begins, as the script search/<page>.js that
// assets/tovalmere.js loads and matches a query against, phrases and all:
//
//   Tovalmere.index("KEY", {"d": [N, "YYYY-MM-DD", ...],
//                           "t": [N, "words", +delta, "words", ...]});
//
// Message numbers rise, so "t" holds the first number and then the steps
// between them; a message without words is left out.
//
// Not thread safe.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_INDEX_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_INDEX_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovalmere {

class PageSearchIndex {
 public:
  // REQUIRES: numbers rise from call to call.
  void AddMessage(uint32_t number, std::string_view utf8);
  void AddDay(uint32_t first_number, const std::string& day);

  std::string ToScript(const std::string& key) const;

 private:
  std::vector<std::pair<uint32_t, std::string>> messages_;
  std::vector<std::pair<uint32_t, std::string>> days_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_INDEX_H_
