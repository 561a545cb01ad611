// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What `search` looks for in a text. A query is words, each of which the
// text must hold as a whole word, in any order; a word ending in '*' is a
// prefix; "quoted words" are a phrase, words that must follow each other.
// A word with punctuation inside ("don't") is the phrase of its parts, as
// the database's index sees it. Or the query is one regular expression
// (ECMAScript). Both compare case-folded text (case_fold.h).

#ifndef TOVALMERE_TOOLS_TOVALMERE_SEARCH_TEXT_QUERY_H_
#define TOVALMERE_TOOLS_TOVALMERE_SEARCH_TEXT_QUERY_H_

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace tovalmere {

// Units [start, start + length) of a text.
struct Span {
  size_t start = 0;
  size_t length = 0;
};

class TextQuery {
 public:
  // False, with *why, for a query without a word or a bad expression.
  static bool Parse(const std::string& utf8, bool regex, TextQuery* query,
                    std::string* why);

  // True when folded (a text through FoldCase) matches; *spans then holds
  // every match, in order and without overlaps.
  bool Match(const std::u16string& folded, std::vector<Span>* spans) const;

  // Folded strings every matching text holds somewhere (the longest word of
  // each term); empty for a regular expression.
  const std::vector<std::u16string>& needles() const { return needles_; }

  bool is_regex() const { return regex_ != nullptr; }

  // The query in FTS5's syntax, for a words query.
  std::string Fts5Expression() const;

 private:
  struct Word {
    std::u16string folded;
    bool prefix = false;
  };
  struct Term {
    std::vector<Word> words;  // one, or a phrase
  };

  std::vector<Term> terms_;
  std::vector<std::u16string> needles_;
  std::shared_ptr<std::wregex> regex_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_SEARCH_TEXT_QUERY_H_
