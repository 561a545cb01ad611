// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The export's first page: the account's messages per month, and a table of
// its contacts with their counts, first and last days, a small chart each
// and what is wrong with their files. Also the search manifest, the list of
// every page's index that a search loads.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_INDEX_PAGE_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_INDEX_PAGE_H_

#include <string>
#include <vector>

#include "export/html/contact_history.h"

namespace tovalmere {

std::string IndexPage(const std::vector<ContactSummary>& contacts,
                      const std::string& account);

// search/manifest.js (search_index.h); parts: the word index's parts that
// were written.
// names (may be null): the search's hits show a sender or contact by name
// beside the number.
std::string SearchManifest(const std::vector<ContactSummary>& contacts,
                           const std::vector<int>& parts,
                           const ContactNames* names = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_INDEX_PAGE_H_
