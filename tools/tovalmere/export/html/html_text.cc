// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/html_text.h"

#include <cstdio>

namespace tovalmere {

namespace {

// The bytes AppendHtml writes otherwise: & < > " ' and the control codes
// but tab and line breaks.
struct HtmlSpecials {
  bool is[256] = {};
  constexpr HtmlSpecials() {
    for (int c = 0; c < 0x20; ++c) is[c] = c != '\t' && c != '\n' && c != '\r';
    is[0x7F] = is['&'] = is['<'] = is['>'] = is['"'] = is['\''] = true;
  }
};
constexpr HtmlSpecials kHtmlSpecials;

}  // namespace

void AppendHtml(std::string_view s, std::string* out) {
  size_t plain = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!kHtmlSpecials.is[c]) continue;  // most bytes: one load and a test
    const char* ref;
    switch (c) {
      case '&':
        ref = "&amp;";
        break;
      case '<':
        ref = "&lt;";
        break;
      case '>':
        ref = "&gt;";
        break;
      case '"':
        ref = "&quot;";
        break;
      case '\'':
        ref = "&#39;";
        break;
      default:
        ref = "\xEF\xBF\xBD";
    }
    out->append(s.data() + plain, i - plain);
    out->append(ref);
    plain = i + 1;
  }
  out->append(s.data() + plain, s.size() - plain);
}

void AppendJsString(std::string_view s, std::string* out) {
  out->push_back('"');
  size_t plain = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    const bool separator = c == 0xE2 && i + 2 < s.size() &&
                           s[i + 1] == '\x80' &&
                           (s[i + 2] == '\xA8' || s[i + 2] == '\xA9');
    if (c >= 0x20 && c != '"' && c != '\\' && c != '<' && c != '>' &&
        c != '&' && c != 0x7F && !separator) {
      continue;
    }
    out->append(s.data() + plain, i - plain);
    char buf[8];
    if (c == '"' || c == '\\') {
      buf[0] = '\\', buf[1] = static_cast<char>(c), buf[2] = '\0';
    } else if (separator) {
      std::snprintf(buf, sizeof buf, "\\u%04X",
                    s[i + 2] == '\xA8' ? 0x2028 : 0x2029);
      i += 2;
    } else {
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
    }
    out->append(buf);
    plain = i + 1;
  }
  out->append(s.data() + plain, s.size() - plain);
  out->push_back('"');
}

void AppendNumber(int64_t n, std::string* out) {
  char digits[20];
  size_t i = sizeof digits;
  // Counted down as an unsigned value, so that the lowest int64_t works.
  uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  do {
    digits[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) out->push_back('-');
  out->append(digits + i, sizeof digits - i);
}

}  // namespace tovalmere
