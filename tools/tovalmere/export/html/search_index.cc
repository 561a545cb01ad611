// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/search_index.h"

#include <algorithm>

#include "export/html/html_text.h"
#include "export/html/search_words.h"

namespace tovalmere {

namespace {

// Gathers the words of one page's messages and writes them as a script for searching. Each word's
// bytes are stored once, and a hash table leads from the bytes to a small index that stands for
// the word from then on. Adding messages only appends pairs of word index and message number. The
// script is built at the end from those pairs, grouped by word without changing the members, so
// the order in which messages were added decides the order inside each list.
uint32_t HashOf(std::string_view word) {  // FNV-1a
  uint32_t h = 2166136261u;
  for (const char c : word) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

}  // namespace

uint32_t PageSearchIndex::Find(std::string_view word) {
  // Growing comes before probing, so the slot found below is still right for the insertion. With
  // 1024 slots the 512th word fits (2 * 512), and the next call finds 2 * 513 > 1024 and doubles
  // the table. The size stays a power of two, which the mask needs, and a free slot ends every
  // probe.
  if (2 * (words_.size() + 1) > table_.size()) {  // kept at most half full
    table_.assign(table_.empty() ? 1024 : 2 * table_.size(), Slot());
    const size_t mask = table_.size() - 1;
    for (size_t i = 0; i < words_.size(); ++i) {
      // The stored hash places each word again without reading its bytes.
      size_t at = words_[i].hash & mask;
      while (table_[at].word != 0) at = (at + 1) & mask;
      table_[at] = Slot{words_[i].hash, static_cast<uint32_t>(i + 1)};
    }
  }
  const uint32_t hash = HashOf(word);
  const size_t mask = table_.size() - 1;
  size_t at = hash & mask;
  for (; table_[at].word != 0; at = (at + 1) & mask) {
    if (table_[at].hash != hash) continue;
    const Word& w = words_[table_[at].word - 1];
    if (std::string_view(bytes_.data() + w.begin, w.size) == word)
      return table_[at].word - 1;
  }
  const uint32_t index = static_cast<uint32_t>(words_.size());
  words_.push_back(Word{static_cast<uint32_t>(bytes_.size()),
                        static_cast<uint32_t>(word.size()), hash, 0});
  bytes_.append(word.data(), word.size());
  table_[at] = Slot{hash, index + 1};
  return index;
}

void PageSearchIndex::AddMessage(uint32_t number, std::string_view utf8) {
  ForEachWord(utf8, [this, number](std::string_view word) {
    const size_t known = words_.size();
    const uint32_t index = Find(word);
    // Taken after Find, which may move words_ as it adds a word.
    Word& w = words_[index];
    // A word said twice in one message lists the message once.
    if (index < known && w.last == number) return;
    w.last = number;
    found_.push_back(uint64_t{index} << 32 | number);
  });
}

void PageSearchIndex::AddDay(uint32_t first_number, const std::string& day) {
  days_.emplace_back(first_number, day);
}

std::string PageSearchIndex::ToScript(const std::string& key) const {
  // The pairs by word, each word's messages still in order (a counting
  // sort), and the words in byte order.
  std::vector<uint32_t> start(words_.size() + 1, 0);
  // Counts go one place up, so that the running sum gives where each word's run begins: two pairs
  // for word 0 and one for word 1 make {0, 2, 1}, then {0, 2, 3}.
  for (const uint64_t f : found_) ++start[(f >> 32) + 1];
  for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<uint32_t> numbers(found_.size());
  {
    // A copy moves forward as the runs fill; start is needed unchanged below.
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (const uint64_t f : found_)
      numbers[next[f >> 32]++] = static_cast<uint32_t>(f);
  }
  auto text = [this](uint32_t i) {
    return std::string_view(bytes_.data() + words_[i].begin, words_[i].size);
  };
  std::vector<uint32_t> sorted(words_.size());
  for (size_t i = 0; i < sorted.size(); ++i)
    sorted[i] = static_cast<uint32_t>(i);
  std::sort(sorted.begin(), sorted.end(),
            [&text](uint32_t a, uint32_t b) { return text(a) < text(b); });

  std::string out = "Tovalmere.index(";
  out.reserve(bytes_.size() + 4 * found_.size() + 16 * days_.size() + 64);
  AppendJsString(key, &out);
  out += ",{\"d\":[";
  for (size_t i = 0; i < days_.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendNumber(days_[i].first, &out);
    out.push_back(',');
    AppendJsString(days_[i].second, &out);
  }
  out += "],\n\"w\":{";
  bool first = true;
  for (const uint32_t w : sorted) {
    if (!first) out += ",\n";
    first = false;
    AppendJsString(text(w), &out);
    out += ":[";
    // Starting from 0 writes the first number whole: 5, 9, 12 becomes 5, 4, 3.
    uint32_t previous = 0;
    for (uint32_t i = start[w]; i < start[w + 1]; ++i) {
      if (i > start[w]) out.push_back(',');
      AppendNumber(numbers[i] - previous, &out);
      previous = numbers[i];
    }
    out.push_back(']');
  }
  out += "}});\n";
  return out;
}

}  // namespace tovalmere
