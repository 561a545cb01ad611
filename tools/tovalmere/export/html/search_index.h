// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The search data of the HTML export. A search loads only what its words
// need, so that it costs the same in a small export and a huge one, and
// from file:// every file is a script that registers itself (no fetch):
//
//   search/manifest.js   the pages in order; a page's number is its place:
//     Tovalmere.manifest({"parts":[K, ...],        the parts that exist
//                         "contacts":[{"name":N, "pages":[{"key", "label",
//                                      "file", "search"}, ...]}, ...]});
//   search/words/K.js    part K of the account's word index: every word
//                        whose first two letters give K (PartOf), with the
//                        pages that hold it and how many of their messages:
//     Tovalmere.part(K, {"word": "page,count,page,count...", ...});
//                        page numbers rise: each after the first is the
//                        step from the one before.
//   search/N-P.js        what a hit shows of the messages of page N-P, with
//                        the text the script matches and marks:
//     Tovalmere.page("N-P", {"d": [M, "YYYY-MM-DD", ...],  day starts
//                            "m": [+M, flags, sender, "HH:MM", "text",
//                                  ...]});
//                        M is the message's number on its page (its id
//                        "mM"), each after the first a step from the one
//                        before; flags: 1 incoming, 2 no time stored; "HH:MM"
//                        is "" for a message with no date. A message
//                        without words is left out.
//   search/N.words       contact N's share of the word index (plain text,
//                        read by the export only):
//                          tovalmere search words 1
//                          pages COUNT
//                          KEY                 (COUNT lines: N-P, in order)
//                          WORD P C P C ...    (P: the page's place above,
//                                               C: its messages with WORD)
//
// The contact's maker writes N-P.js and N.words with its pages, under names
// that depend only on the contact and its content; the export's last step
// makes manifest.js and words/*.js from every contact's N.words as it lies
// in the folder, so a contact's files can be kept from an earlier export.
//
// Not thread safe.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_INDEX_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_INDEX_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/status.h"

namespace tovalmere {

// The words of one contact's pages: what N.words holds.
class ContactWords {
 public:
  // The pages in order; the words added go to the last one.
  void AddPage(const std::string& key);
  // folded: one message's words (FoldedWords).
  void AddMessage(std::string_view folded);

  std::string ToText() const;

 private:
  std::vector<std::string> pages_;
  // word: page, count, page, count...
  std::unordered_map<std::string, std::vector<uint32_t>> words_;
};

// What N-P.js holds of one page.
class PageSearchIndex {
 public:
  // words: the contact's, whose last page this is; may be null.
  explicit PageSearchIndex(ContactWords* words = nullptr) : words_(words) {}

  // REQUIRES: numbers rise from call to call. time: "HH:MM" or "".
  void AddMessage(uint32_t number, bool incoming, bool untimed,
                  int32_t sender, std::string_view time,
                  std::string_view utf8);
  void AddDay(uint32_t first_number, const std::string& day);

  std::string ToScript(const std::string& key) const;

 private:
  ContactWords* words_;
  std::string days_;      // of "d", without the brackets
  std::string messages_;  // of "m"
  uint32_t last_ = 0;
  bool any_ = false;
};

// The account's word index, made of the contacts' shares.
class AccountWords {
 public:
  static constexpr int kParts = 1024;
  // The part of a folded word: its first letter picks 16 parts, its second
  // (none for a word of one letter) one of them, so that a prefix of two
  // letters is in one part and one of a letter in 16.
  static int PartOf(std::string_view word);

  // share: the text of the N.words at path; number: the page number of a key, or -1
  // for a page the manifest has not. Shares go in the manifest's order.
  Status AddShare(const std::string& path, const std::string& share,
                  const std::function<int64_t(const std::string&)>& number);

  // Part number and script, of every part with a word, in order.
  std::vector<std::pair<int, std::string>> Parts() const;

 private:
  struct Postings {
    std::string text;  // "page,count,..." steps as in words/K.js
    int64_t last = -1;
  };
  std::unordered_map<std::string, Postings> words_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_SEARCH_INDEX_H_
