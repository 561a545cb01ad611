// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// One table of queries that the scan, search --db and the HTML export's
// search box must answer alike: the tool's tests run the first two, the
// browser tests (tests/browser) the third, from the JSON of the fixture
// program, which writes the same histories.

#ifndef TOVALMERE_TOOLS_TOVALMERE_TESTING_SEARCH_CASES_H_
#define TOVALMERE_TOOLS_TOVALMERE_TESTING_SEARCH_CASES_H_

#include <string>
#include <vector>

namespace tovalmere {
namespace test {

// One message of contact kSearchCaseContact in the account of its code
// page, in the order of time; label names it in the cases.
struct SearchCaseMessage {
  int codepage;
  const char* label;
  const char* text;  // UTF-8
};

struct SearchCase {
  int codepage;
  const char* query;
  const char* found;  // the labels of the messages found, by spaces
};

constexpr int kSearchCaseContact = 4242;

const std::vector<SearchCaseMessage>& SearchCaseMessages();
const std::vector<SearchCase>& SearchCases();
// The code pages of the accounts, each once.
std::vector<int> SearchCaseCodePages();

// Writes the account of every code page, as FOLDER/cpNNNN/4242; false with
// a message on stderr if it cannot.
bool WriteSearchCaseAccounts(const std::string& folder);

// The messages and the cases as JSON, for the browser tests.
std::string SearchCasesJson();

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_TESTING_SEARCH_CASES_H_
