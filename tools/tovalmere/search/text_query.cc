// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

// GCC 12 warns of members of std::function inside <regex> as maybe
// uninitialized where the regex compiler builds its states; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "search/text_query.h"

#include <algorithm>

#include "search/case_fold.h"
#include "text/utf8.h"

namespace tovalmere {

namespace {

// The words of a folded text, as [start, end) pairs.
std::vector<std::pair<size_t, size_t>> Tokens(const std::u16string& text) {
  std::vector<std::pair<size_t, size_t>> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !IsWordUnit(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && IsWordUnit(text[i])) ++i;
    if (i > start) tokens.emplace_back(start, i);
  }
  return tokens;
}

std::wstring Wide(const std::u16string& units) {
  return std::wstring(units.begin(), units.end());
}

// Case folding of an expression: its literal characters fold, escapes
// such as \S and \W keep their case, which is their meaning.
std::u16string FoldPattern(const std::u16string& pattern) {
  std::u16string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'\\' && i + 1 < pattern.size()) {
      out.push_back(pattern[i]);
      out.push_back(pattern[++i]);
      continue;
    }
    out.push_back(FoldCase(pattern[i]));
  }
  return out;
}

}  // namespace

bool TextQuery::Parse(const std::string& utf8, bool regex, TextQuery* q,
                      std::string* why) {
  *q = TextQuery();
  std::u16string units;
  if (!Utf8ToUtf16(utf8, &units)) {
    *why = "the query is not UTF-8";
    return false;
  }
  if (regex) {
    if (units.empty()) {
      *why = "the expression is empty";
      return false;
    }
    try {
      q->regex_ = std::make_shared<std::wregex>(Wide(FoldPattern(units)),
                                                std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
      *why = std::string("bad regular expression: ") + e.what();
      return false;
    }
    return true;
  }

  const std::u16string folded = FoldCase(units);
  size_t i = 0;
  while (i < folded.size()) {
    const bool quoted = folded[i] == u'"';
    size_t end;
    if (quoted) {
      end = folded.find(u'"', i + 1);
      if (end == std::u16string::npos) end = folded.size();
    } else {
      end = i;
      while (end < folded.size() && folded[end] != u' ' &&
             folded[end] != u'\t' && folded[end] != u'"') {
        ++end;
      }
    }
    const std::u16string chunk =
        folded.substr(quoted ? i + 1 : i, end - (quoted ? i + 1 : i));
    i = end + (quoted && end < folded.size() ? 1 : 0);
    while (i < folded.size() && (folded[i] == u' ' || folded[i] == u'\t')) ++i;

    Term term;
    for (const auto& t : Tokens(chunk)) {
      Word w;
      w.folded = chunk.substr(t.first, t.second - t.first);
      term.words.push_back(w);
    }
    if (term.words.empty()) continue;
    // A '*' right after the chunk's last word makes that word a prefix.
    size_t last = chunk.size();
    while (last > 0 && (chunk[last - 1] == u' ' || chunk[last - 1] == u'\t'))
      --last;
    if (last > 0 && chunk[last - 1] == u'*') term.words.back().prefix = true;
    q->terms_.push_back(term);
  }
  if (q->terms_.empty()) {
    *why = "the query has no word to look for";
    return false;
  }
  for (const Term& t : q->terms_) {
    const Word* longest = &t.words[0];
    for (const Word& w : t.words) {
      if (w.folded.size() > longest->folded.size()) longest = &w;
    }
    q->needles_.push_back(longest->folded);
  }
  return true;
}

bool TextQuery::Match(const std::u16string& folded,
                      std::vector<Span>* spans) const {
  spans->clear();
  if (regex_ != nullptr) {
    const std::wstring wide = Wide(folded);
    for (std::wsregex_iterator it(wide.begin(), wide.end(), *regex_), end;
         it != end; ++it) {
      if (it->length(0) == 0) continue;
      spans->push_back({static_cast<size_t>(it->position(0)),
                        static_cast<size_t>(it->length(0))});
    }
    return !spans->empty();
  }
  for (const std::u16string& needle : needles_) {
    if (folded.find(needle) == std::u16string::npos) return false;
  }
  const auto tokens = Tokens(folded);
  for (const Term& term : terms_) {
    bool found = false;
    const size_t n = term.words.size();
    for (size_t i = 0; i + n <= tokens.size(); ++i) {
      bool all = true;
      for (size_t k = 0; k < n && all; ++k) {
        const Word& w = term.words[k];
        const size_t len = tokens[i + k].second - tokens[i + k].first;
        all =
            (w.prefix ? len >= w.folded.size() : len == w.folded.size()) &&
            folded.compare(tokens[i + k].first, w.folded.size(), w.folded) == 0;
      }
      if (!all) continue;
      found = true;
      spans->push_back(
          {tokens[i].first, tokens[i + n - 1].second - tokens[i].first});
    }
    if (!found) {
      spans->clear();
      return false;
    }
  }
  std::sort(spans->begin(), spans->end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  // Merge overlaps: the words of two terms may be the same.
  std::vector<Span> merged;
  for (const Span& s : *spans) {
    if (!merged.empty() &&
        s.start <= merged.back().start + merged.back().length) {
      const size_t end = std::max(merged.back().start + merged.back().length,
                                  s.start + s.length);
      merged.back().length = end - merged.back().start;
    } else {
      merged.push_back(s);
    }
  }
  *spans = merged;
  return true;
}

std::string TextQuery::Fts5Expression() const {
  std::string expr;
  for (const Term& term : terms_) {
    std::u16string phrase;
    for (const Word& w : term.words)
      phrase += (phrase.empty() ? u"" : u" ") + w.folded;
    std::string text = Utf16ToUtf8(phrase);
    std::string quoted = "\"";
    for (char c : text)
      quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    if (term.words.back().prefix) quoted += " *";
    expr += (expr.empty() ? "" : " AND ") + quoted;
  }
  return expr;
}

}  // namespace tovalmere
