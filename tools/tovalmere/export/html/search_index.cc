// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/search_index.h"

#include <algorithm>
#include <cstdlib>

#include "export/html/html_text.h"
#include "search/word_rule.h"

namespace tovalmere {

namespace {

// Turns messages into the word lists and scripts the HTML export's search loads.
// PageSearchIndex::AddMessage folds a message's text and hands the words to ContactWords, whose
// ToText writes them as one contact's share. AccountWords::AddShare parses such shares, swaps
// their local page places for account page numbers and merges them, and Parts writes the result as
// scripts. Order matters throughout: a page is added before its messages and shares come in rising
// page order, because merging looks only at the last page stored for a word. ToText writes the
// head line below and AddShare demands it exactly, so the two change together.
constexpr char kWordsHead[] = "tovalmere search words 1";

// The code point at s[*at] (UTF-8 from FoldedWords, so well formed), and
// *at past it.
char32_t NextCodePoint(std::string_view s, size_t* at) {
  const unsigned char c = static_cast<unsigned char>(s[*at]);
  // The lead byte tells how many bytes follow: 0xD0 0xBF has one, giving 0x10 << 6 | 0x3F = 0x43F.
  int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  char32_t cp = more == 0 ? c : more == 1 ? c & 0x1F : more == 2 ? c & 0x0F : c & 0x07;
  ++*at;
  for (; more > 0 && *at < s.size(); --more, ++*at)
    cp = (cp << 6) | (static_cast<unsigned char>(s[*at]) & 0x3F);
  return cp;
}

// The next line of text from *at, without its end.
bool NextLine(const std::string& text, size_t* at, std::string_view* line) {
  if (*at >= text.size()) return false;
  size_t end = text.find('\n', *at);
  // A last line without a newline still counts; *at then lands past the size, which ends the next
  // call.
  if (end == std::string::npos) end = text.size();
  *line = std::string_view(text.data() + *at, end - *at);
  *at = end + 1;
  return true;
}

}  // namespace

void ContactWords::AddPage(const std::string& key) { pages_.push_back(key); }

void ContactWords::AddMessage(std::string_view folded) {
  // Without a page there is no number to file the words under, so the message is dropped.
  if (pages_.empty() || folded.empty()) return;
  const uint32_t page = static_cast<uint32_t>(pages_.size() - 1);
  std::vector<std::string_view> seen;
  size_t at = 0;
  while (at <= folded.size()) {
    size_t end = folded.find(' ', at);
    if (end == std::string_view::npos) end = folded.size();
    if (end > at) seen.push_back(folded.substr(at, end - at));
    at = end + 1;
  }
  // Repeats within a message go, so that counts are of messages: "hello hello" adds 1.
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  for (std::string_view w : seen) {
    std::vector<uint32_t>& p = words_[std::string(w)];
    // The list holds pairs, so the second entry from the end is the last page. Pages only grow, so
    // comparing that one is enough: two messages on page 0 and one on page 1 give 0,2,1,1.
    if (p.empty() || p[p.size() - 2] != page) {
      p.push_back(page);
      p.push_back(1);
    } else {
      ++p.back();
    }
  }
}

std::string ContactWords::ToText() const {
  std::vector<const std::pair<const std::string, std::vector<uint32_t>>*> all;
  all.reserve(words_.size());
  size_t size = 64;
  for (const auto& w : words_) {
    all.push_back(&w);
    size += w.first.size() + 6 * w.second.size() + 2;
  }
  // The map's order is not fixed; sorting makes equal content give equal text.
  std::sort(all.begin(), all.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string out = kWordsHead;
  out.reserve(size);
  out += "\npages ";
  AppendNumber(static_cast<int64_t>(pages_.size()), &out);
  out.push_back('\n');
  for (const std::string& p : pages_) out += p + "\n";
  for (const auto* w : all) {
    out += w->first;
    for (uint32_t n : w->second) {
      out.push_back(' ');
      AppendNumber(n, &out);
    }
    out.push_back('\n');
  }
  return out;
}

void PageSearchIndex::AddMessage(uint32_t number, bool incoming, bool untimed,
                                 int32_t sender, std::string_view time,
                                 std::string_view utf8) {
  const std::string folded = FoldedWords(utf8);
  // Returning before last_ changes keeps the steps right: for messages 3, 5 (no words) and 9 the
  // numbers written are 3 and 6.
  if (folded.empty()) return;
  if (words_ != nullptr) words_->AddMessage(folded);
  if (any_) messages_ += ",\n";
  // last_ starts at 0, so the first number is written whole. The subtraction is unsigned and would
  // wrap if numbers fell.
  AppendNumber(number - last_, &messages_);
  messages_.push_back(',');
  AppendNumber((incoming ? 1 : 0) | (untimed ? 2 : 0), &messages_);
  messages_.push_back(',');
  AppendNumber(sender, &messages_);
  messages_.push_back(',');
  AppendJsString(time, &messages_);
  messages_.push_back(',');
  AppendJsString(utf8, &messages_);
  last_ = number;
  any_ = true;
}

void PageSearchIndex::AddDay(uint32_t first_number, const std::string& day) {
  if (!days_.empty()) days_.push_back(',');
  // Unlike message numbers, day starts are written whole, not as steps.
  AppendNumber(first_number, &days_);
  days_.push_back(',');
  AppendJsString(day, &days_);
}

std::string PageSearchIndex::ToScript(const std::string& key) const {
  std::string out = "Tovalmere.page(";
  out.reserve(key.size() + days_.size() + messages_.size() + 40);
  AppendJsString(key, &out);
  out += ",{\"d\":[";
  out += days_;
  out += "],\n\"m\":[";
  out += messages_;
  out += "]});\n";
  return out;
}

int AccountWords::PartOf(std::string_view word) {
  size_t at = 0;
  const char32_t first = word.empty() ? 0 : NextCodePoint(word, &at);
  const char32_t second = at < word.size() ? NextCodePoint(word, &at) : 0;
  // "hello" gives (104 % 64) * 16 + 101 % 16 = 645, and "h" alone gives 640. The largest result is
  // 63 * 16 + 15 = 1023, just below kParts.
  return static_cast<int>((first % 64) * 16 + second % 16);
}

// An error returns at once, with the lines before it already merged, so the index is complete only
// after OK.
Status AccountWords::AddShare(
    const std::string& path, const std::string& share,
    const std::function<int64_t(const std::string&)>& number) {
  auto bad = [&path](const std::string& why) {
    return Status::Invalid(path, why);
  };
  size_t at = 0;
  std::string_view line;
  if (!NextLine(share, &at, &line) || line != kWordsHead)
    return bad("not a word list");
  if (!NextLine(share, &at, &line) || line.substr(0, 6) != "pages ")
    return bad("no page count");
  const long count = std::strtol(std::string(line.substr(6)).c_str(), nullptr, 10);
  if (count < 0) return bad("no page count");
  std::vector<int64_t> pages;
  for (long i = 0; i < count; ++i) {
    if (!NextLine(share, &at, &line)) return bad("pages missing");
    // The position in this list is the page's place in the share, the number that word lines use.
    pages.push_back(number(std::string(line)));
  }
  std::vector<char> digits;
  while (NextLine(share, &at, &line)) {
    if (line.empty()) continue;
    size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0) return bad("no pages");
    Postings& p = words_[std::string(line.substr(0, space))];
    const char* c = line.data() + space;
    const char* end = line.data() + line.size();
    while (c < end) {
      char* after = nullptr;
      const unsigned long page = std::strtoul(c, &after, 10);
      // strtoul skips white space, newlines included, so a page number that ends the line is
      // refused here, before the next line's digits could be read as its count.
      if (after == c || after >= end) return bad("a page without a count");
      const char* count_at = after;
      const unsigned long n = std::strtoul(count_at, &after, 10);
      if (after == count_at) return bad("a page without a count");
      c = after;
      if (page >= pages.size()) return bad("a page out of range");
      const int64_t g = pages[page];
      // Keeping only pages above the last one makes every step positive.
      if (g < 0 || g <= p.last) continue;  // a page not shown; or a repeat
      if (!p.text.empty()) p.text.push_back(',');
      // A last of -1 marks the word's first page, written whole; pages 3 and 7 come out as 3 and
      // 4.
      AppendNumber(p.last < 0 ? g : g - p.last, &p.text);
      p.text.push_back(',');
      AppendNumber(static_cast<int64_t>(n), &p.text);
      p.last = g;
    }
  }
  return Status::OK();
}

std::vector<std::pair<int, std::string>> AccountWords::Parts() const {
  std::vector<std::vector<const std::pair<const std::string, Postings>*>> parts(
      kParts);
  // The buckets hold pointers into words_, which stays unchanged while they are in use.
  for (const auto& w : words_) parts[PartOf(w.first)].push_back(&w);
  std::vector<std::pair<int, std::string>> out;
  for (int k = 0; k < kParts; ++k) {
    auto& words = parts[k];
    if (words.empty()) continue;
    std::sort(words.begin(), words.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string script = "Tovalmere.part(";
    AppendNumber(k, &script);
    script += ",{";
    for (size_t i = 0; i < words.size(); ++i) {
      if (i > 0) script += ",\n";
      AppendJsString(words[i]->first, &script);
      script.push_back(':');
      AppendJsString(words[i]->second.text, &script);
    }
    script += "});\n";
    out.emplace_back(k, std::move(script));
  }
  return out;
}

}  // namespace tovalmere
