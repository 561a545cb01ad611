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
// Every word of every message comes through AddMessage, so the words are
// kept in one buffer and found through a table of their own, and what is
// found is one list of (word, message) pairs for the whole page, put in
// word order only by ToScript.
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

  // The script, words in byte order.
  std::string ToScript(const std::string& key) const;

 private:
  struct Word {
    uint32_t begin, size;  // in bytes_
    uint32_t hash;
    uint32_t last;  // the number of the last message listed for it
  };
  // The word's index in words_, added if it is new.
  uint32_t Find(std::string_view word);

  std::string bytes_;  // every word's bytes, one after another
  std::vector<Word> words_;
  // Open addressing; the hash is kept in the slot so that probing past
  // other words does not look at them.
  struct Slot {
    uint32_t hash = 0;
    uint32_t word = 0;  // index in words_ + 1; 0: empty
  };
  std::vector<Slot> table_;
  std::vector<uint64_t> found_;  // word << 32 | message, in message order
  std::vector<std::pair<uint32_t, std::string>> days_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_INDEX_H_
