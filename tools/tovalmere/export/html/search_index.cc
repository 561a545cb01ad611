// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/search_index.h"

#include <algorithm>

#include "export/html/html_text.h"
#include "export/html/search_words.h"

namespace tovalmere {

void PageSearchIndex::AddMessage(uint32_t number, std::string_view utf8) {
  ForEachWord(utf8, [this, number](std::string_view word) {
    scratch_.assign(word.data(), word.size());
    auto it = words_.find(scratch_);
    if (it == words_.end())
      it = words_.emplace(scratch_, std::vector<uint32_t>()).first;
    // A word said twice in one message lists the message once.
    if (it->second.empty() || it->second.back() != number)
      it->second.push_back(number);
  });
}

void PageSearchIndex::AddDay(uint32_t first_number, const std::string& day) {
  days_.emplace_back(first_number, day);
}

std::string PageSearchIndex::ToScript(const std::string& key) const {
  std::vector<const std::pair<const std::string, std::vector<uint32_t>>*>
      sorted;
  sorted.reserve(words_.size());
  for (const auto& w : words_) sorted.push_back(&w);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string out = "Tovalmere.index(";
  AppendJsString(key, &out);
  out += ",{\"d\":[";
  for (size_t i = 0; i < days_.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += std::to_string(days_[i].first);
    out.push_back(',');
    AppendJsString(days_[i].second, &out);
  }
  out += "],\n\"w\":{";
  bool first = true;
  for (const auto* w : sorted) {
    if (!first) out += ",\n";
    first = false;
    AppendJsString(w->first, &out);
    out += ":[";
    uint32_t previous = 0;
    for (size_t i = 0; i < w->second.size(); ++i) {
      if (i > 0) out.push_back(',');
      out += std::to_string(w->second[i] - previous);
      previous = w->second[i];
    }
    out.push_back(']');
  }
  out += "}});\n";
  return out;
}

}  // namespace tovalmere
