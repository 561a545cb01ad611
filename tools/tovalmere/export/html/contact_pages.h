// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The pages of one contact. A short history is one page; a long one has an
// overview (counts and a chart per month, a link to every period) and a page
// per period (page_plan.h) with links to the others. Messages are grouped by
// day; incoming ones sit on the left, outgoing on the right; a damaged
// stretch and a cut-short tail are shown where they lie.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_CONTACT_PAGES_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_CONTACT_PAGES_H_

#include <string>

#include "export/html/contact_history.h"
#include "export/html/search_index.h"

namespace tovalmere {

// The period page summary.pages[page] (or the only page), its items
// [planned.begin, planned.end) numbered by their place in history.items;
// their words go into index.
std::string ContactPage(const ContactHistory& history, size_t page,
                        const PlannedPage& planned, const std::string& account,
                        PageSearchIndex* index);

// The overview of a contact with more than one page.
std::string ContactOverview(const ContactHistory& history,
                            const std::string& account);

// "YYYY-MM-DD", or "" when time is no date.
std::string DayText(double time);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_CONTACT_PAGES_H_
