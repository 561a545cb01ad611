// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What every page of the HTML export shares: the document head with the
// style sheet and script (relative links, so that the folder works from
// file:// wherever it is), the top bar with the search box, the results
// area and the footer.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_PAGE_FRAME_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_PAGE_FRAME_H_

#include <string>

namespace tovalmere {

struct PageFrame {
  std::string title;        // plain text
  std::string crumb_html;   // markup above the title: links back
  std::string root;         // "" for the index, "../" for the contact pages
  std::string contact;      // the contact a search covers; empty: all
  std::string page;         // this page's search key; empty: none
  std::string placeholder;  // for the search box
};

void BeginPage(const PageFrame& frame, std::string* out);
// note: plain text for the footer.
void EndPage(const std::string& note, std::string* out);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_PAGE_FRAME_H_
