// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Putting outside text into the export's HTML and JavaScript. Message texts
// come from other people: whatever they hold must show as text and never
// become markup or code.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_TEXT_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tovalmere {

// Appends utf8 as HTML text, fit for element content and for quoted
// attribute values: & < > " ' become references, and control codes other
// than tab and line breaks become U+FFFD (the parser would take NUL for
// it anyway, and the others are errors in HTML).
void AppendHtml(std::string_view utf8, std::string* out);

inline std::string Html(std::string_view utf8) {
  std::string out;
  AppendHtml(utf8, &out);
  return out;
}

// Appends utf8 as a double-quoted JavaScript (and JSON) string literal that
// is also safe inside an HTML script element: <, > and & are written as
// \u escapes, as are U+2028 and U+2029.
void AppendJsString(std::string_view utf8, std::string* out);

// Appends n in decimal, as std::to_string writes it, without making a
// string of its own: the pages write several numbers for every message.
void AppendNumber(int64_t n, std::string* out);

// Appends n as two digits (0 to 99), as in times and dates.
inline void AppendTwoDigits(int n, std::string* out) {
  out->push_back(static_cast<char>('0' + n / 10 % 10));
  out->push_back(static_cast<char>('0' + n % 10));
}

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_HTML_TEXT_H_
