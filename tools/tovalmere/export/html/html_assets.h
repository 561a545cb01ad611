// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The style sheet and the script every export carries, built into the tool
// from assets/tovalmere.css and assets/tovalmere.js (cmake/embed_text.cmake
// makes html_assets.cc from them).

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_ASSETS_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_ASSETS_H_

#include <string>

namespace tovalmere {

const std::string& HtmlStyleSheet();
const std::string& HtmlScript();

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_ASSETS_H_
