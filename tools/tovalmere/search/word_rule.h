// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What every search of the tool treats as a word and as the same letter:
// the scan of the histories, the exported database's index and the HTML
// export's search box (its script gets the same tables from
// scripts/gen-word-rule).
//
// A word is a run of letters, digits and marks (and private-use
// characters); everything else separates words. Two words are the same when
// their keys are: a key folds case by Unicode's simple case folding, reads
// a Latin or Greek letter with diacritics as the plain letter ("cafe" finds
// "café", "αλφα" finds "άλφα"), keeps the marks that make another Cyrillic
// letter (й is not и) but reads ё as е, and leaves out combining
// diacritics written as characters of their own.

#ifndef TOVALMERE_TOOLS_TOVALMERE_SEARCH_WORD_RULE_H_
#define TOVALMERE_TOOLS_TOVALMERE_SEARCH_WORD_RULE_H_

#include <string>
#include <string_view>
#include <vector>

namespace tovalmere {

bool IsWordChar(char32_t c);

// The key of a word character; 0 for one that counts for nothing; any other
// character itself.
char32_t WordKey(char32_t c);

// One word of a UTF-16 text: units [start, end) and its key, in UTF-16.
struct WordToken {
  size_t start = 0;
  size_t end = 0;
  std::u16string key;
};

// The words of text, in order; a word whose key is empty (marks alone) is
// left out.
std::vector<WordToken> TextWords(const std::u16string& text);

// The keys of text's words (UTF-8 in, UTF-8 out), joined by single spaces:
// what the exported database and the HTML search index hold of a message.
std::string FoldedWords(std::string_view utf8);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_SEARCH_WORD_RULE_H_
