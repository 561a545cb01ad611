// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The tables behind word_rule.h, made at build time by scripts/gen-word-rule
// from Unicode's data; the page script of the HTML export gets the same.

#ifndef TOVALMERE_TOOLS_TOVALMERE_SEARCH_WORD_RULE_TABLE_H_
#define TOVALMERE_TOOLS_TOVALMERE_SEARCH_WORD_RULE_TABLE_H_

#include <cstddef>
#include <cstdint>

namespace tovalmere {

// [first, last] runs of word characters, rising.
extern const uint32_t kWordRuns[][2];
extern const size_t kWordRunCount;

// {code point, key} for every word character whose key is not itself,
// rising; a key of 0 counts for nothing.
extern const uint32_t kFoldPairs[][2];
extern const size_t kFoldPairCount;

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_SEARCH_WORD_RULE_TABLE_H_
