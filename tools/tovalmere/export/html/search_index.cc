// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/search_index.h"

#include "export/html/html_text.h"
#include "search/word_rule.h"

namespace tovalmere {

void PageSearchIndex::AddMessage(uint32_t number, std::string_view utf8) {
  std::string words = FoldedWords(utf8);
  if (!words.empty()) messages_.emplace_back(number, std::move(words));
}

void PageSearchIndex::AddDay(uint32_t first_number, const std::string& day) {
  days_.emplace_back(first_number, day);
}

std::string PageSearchIndex::ToScript(const std::string& key) const {
  size_t size = 64 + 16 * days_.size();
  for (const auto& m : messages_) size += m.second.size() + 12;
  std::string out = "Tovalmere.index(";
  out.reserve(size);
  AppendJsString(key, &out);
  out += ",{\"d\":[";
  for (size_t i = 0; i < days_.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendNumber(days_[i].first, &out);
    out.push_back(',');
    AppendJsString(days_[i].second, &out);
  }
  out += "],\n\"t\":[";
  uint32_t previous = 0;
  for (size_t i = 0; i < messages_.size(); ++i) {
    if (i > 0) out += ",\n";
    AppendNumber(messages_[i].first - previous, &out);
    previous = messages_[i].first;
    out.push_back(',');
    AppendJsString(messages_[i].second, &out);
  }
  out += "]});\n";
  return out;
}

}  // namespace tovalmere
