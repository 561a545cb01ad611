// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Two Jimm files of one contact (a phone's history copied twice, or saved
// before and after) make one history: every message of both, each once.

#ifndef TOVALMERE_JIMM_JIMM_MERGE_H_
#define TOVALMERE_JIMM_JIMM_MERGE_H_

#include <cstddef>
#include <string>

namespace tovalmere {

// Merges the records of later into those of earlier (both whole records,
// fixed part and text, as the conversion makes them) by Time. An event of
// later is left out when earlier holds one with the same Time, sender,
// class and text that no other event of later was matched with; the others
// are added, each after the events of earlier with a Time not later than
// its own. Each file's events keep their order. *added and *duplicates
// count the events of later.
void MergeConvertedRecords(const std::string& earlier, const std::string& later,
                           std::string* merged, size_t* added,
                           size_t* duplicates);

}  // namespace tovalmere

#endif  // TOVALMERE_JIMM_JIMM_MERGE_H_
