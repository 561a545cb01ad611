// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What `search` looks for in a text, the same in a scan of the histories,
// through the exported database and (assets/tovalmere.js parses it alike)
// in the HTML export's search box. A query is words compared by the word
// rule (word_rule.h):
//   word          the text holds it as a whole word
//   word*         a word that begins so
//   "two words"   a phrase: words that follow each other
//   a b           both (AND may be written too)
//   a OR b        either
//   -a, NOT a     not a; a query needs a word that is not excluded
//   ( )           grouping
// A word with punctuation inside ("don't") is the phrase of its parts.
// Or the query is one regular expression (RE2's syntax), matched without
// regard to case, in time linear in the text.

#ifndef TOVALMERE_TOOLS_TOVALMERE_SEARCH_TEXT_QUERY_H_
#define TOVALMERE_TOOLS_TOVALMERE_SEARCH_TEXT_QUERY_H_

#include <memory>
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
  TextQuery();
  ~TextQuery();
  TextQuery(TextQuery&&) noexcept;
  TextQuery& operator=(TextQuery&&) noexcept;

  // False, with *why, for a query without a word, a bad form or a bad
  // expression.
  static bool Parse(const std::string& utf8, bool regex, TextQuery* query,
                    std::string* why);

  // True when text matches; *spans then holds the matched words (or the
  // expression's matches), in order and without overlaps.
  bool Match(const std::u16string& text, std::vector<Span>* spans) const;

  // Keys (word_rule.h) every matching text holds somewhere as part of a
  // word; empty for a regular expression.
  const std::vector<std::u16string>& needles() const { return needles_; }

  bool is_regex() const { return regex_ != nullptr; }

  // The query in FTS5's syntax over the folded words (FoldedWords), for a
  // words query: every word a quoted string, so that no text of the query
  // is read as FTS5's own syntax.
  std::string Fts5Expression() const;

  struct Node;
  class Regex;

 private:
  std::shared_ptr<const Node> root_;
  std::vector<std::u16string> needles_;
  std::shared_ptr<const Regex> regex_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_SEARCH_TEXT_QUERY_H_
