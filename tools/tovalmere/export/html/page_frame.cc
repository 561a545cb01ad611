// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/page_frame.h"

#include "export/html/html_text.h"

namespace tovalmere {

void BeginPage(const PageFrame& f, std::string* out) {
  *out += "<!DOCTYPE html>\n<html lang=\"en\" data-root=\"";
  AppendHtml(f.root, out);
  *out +=
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n"
      // Nothing from outside: the page works offline and a message can
      // load nothing.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'self'; "
      "img-src 'self' data:; object-src 'none'; base-uri 'none'; form-action "
      "'none'\">\n"
      "<title>";
  AppendHtml(f.title, out);
  *out += "</title>\n<link rel=\"stylesheet\" href=\"";
  AppendHtml(f.root, out);
  *out += "assets/tovalmere.css\">\n<script src=\"";
  AppendHtml(f.root, out);
  *out +=
      "assets/tovalmere.js\" defer></script>\n</head>\n<body data-contact=\"";
  AppendHtml(f.contact, out);
  *out += "\" data-page=\"";
  AppendHtml(f.page, out);
  *out += "\">\n<header class=\"top\">\n<div>";
  if (!f.crumb_html.empty())
    *out += "<div class=\"crumb\">" + f.crumb_html + "</div>";
  *out += "<h1>";
  AppendHtml(f.title, out);
  *out +=
      "</h1></div>\n<form class=\"search\" role=\"search\"><input "
      "type=\"search\" "
      "name=\"q\" autocomplete=\"off\" placeholder=\"";
  AppendHtml(f.placeholder, out);
  *out +=
      "\" aria-label=\"Search\"><button "
      "type=\"submit\">Search</button></form>\n"
      "</header>\n<main>\n<div id=\"results\" aria-live=\"polite\"></div>\n";
}

void EndPage(const std::string& note, std::string* out) {
  *out += "</main>\n<footer>";
  AppendHtml(note, out);
  *out += "</footer>\n</body>\n</html>\n";
}

}  // namespace tovalmere
