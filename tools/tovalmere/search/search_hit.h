// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A message `search` found, wherever it found it, and how it is shown:
// a line for people with the matches marked (in colour on a terminal,
// between [[ and ]] otherwise), or a JSON object a line.

#ifndef TOVALMERE_TOOLS_TOVALMERE_SEARCH_SEARCH_HIT_H_
#define TOVALMERE_TOOLS_TOVALMERE_SEARCH_SEARCH_HIT_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "search/text_query.h"

namespace tovalmere {

struct SearchHit {
  int32_t contact = 0;
  std::string file;  // the history's file name
  std::string name;  // the contact's, from --names; empty: none
  int64_t offset = 0;
  double time = 0;  // stored
  bool direction_known = false;
  bool incoming = false;
  int32_t sender = 0;
  std::u16string text;
  std::vector<Span> spans;  // units of text
};

enum class HitFormat { kText, kJson };

class HitWriter {
 public:
  HitWriter(HitFormat format, bool colour, std::ostream* out)
      : format_(format), colour_(colour), out_(out) {}
  void Begin();
  void Write(const SearchHit& hit);
  void End();
  int64_t written() const { return written_; }

 private:
  HitFormat format_;
  bool colour_;
  std::ostream* out_;
  int64_t written_ = 0;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_SEARCH_SEARCH_HIT_H_
