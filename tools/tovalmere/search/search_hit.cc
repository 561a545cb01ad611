// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "search/search_hit.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "text/ole_date.h"
#include "text/utf8.h"

namespace tovalmere {

namespace {

using Json = nlohmann::ordered_json;

constexpr char kColourOn[] = "\x1b[1;31m";
constexpr char kColourOff[] = "\x1b[0m";

// The text for one line of a terminal: line breaks start an indented line
// and other control codes show as \xNN, as dump shows them.
std::string Shown(const std::u16string& text, const std::vector<Span>& spans,
                  const char* on, const char* off) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  auto plain = [&out](const std::u16string& part) {
    for (size_t k = 0; k < part.size(); ++k) {
      const char16_t c = part[k];
      if (c == u'\r' || c == u'\n') {
        if (c == u'\r' && k + 1 < part.size() && part[k + 1] == u'\n') ++k;
        out += "\n    ";
      } else if ((c < 0x20 && c != u'\t') || c == 0x7F) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
        out += buf;
      } else {
        out += Utf16ToUtf8(std::u16string(1, c));
      }
    }
  };
  while (i < text.size()) {
    if (next < spans.size() && spans[next].start == i) {
      out += on;
      plain(text.substr(i, spans[next].length));
      out += off;
      i += spans[next].length;
      ++next;
      continue;
    }
    const size_t until = next < spans.size() ? spans[next].start : text.size();
    plain(text.substr(i, until - i));
    i = until;
  }
  return out;
}

// Code points before unit i: what a span's start is for JSON readers.
size_t CodePoints(const std::u16string& text, size_t i) {
  size_t n = 0;
  for (size_t k = 0; k < i && k < text.size(); ++k) {
    if (!(text[k] >= 0xDC00 && text[k] <= 0xDFFF)) ++n;
  }
  return n;
}

}  // namespace

void HitWriter::Begin() {
  if (format_ == HitFormat::kJson) *out_ << '[';
}

void HitWriter::Write(const SearchHit& h) {
  std::string time;
  const bool dated = FormatOleDate(h.time, &time);
  if (format_ == HitFormat::kText) {
    if (!dated) time = "(time " + Json(h.time).dump() + ")";
    *out_ << (h.name.empty() ? h.file : h.name + " (" + h.file + ")") << ' '
          << time << ' '
          << (!h.direction_known ? "?  "
              : h.incoming       ? "in "
                                 : "out")
          << ' '
          << Shown(h.text, h.spans, colour_ ? kColourOn : "[[",
                   colour_ ? kColourOff : "]]")
          << '\n';
  } else {
    Json j;
    j["contact"] = h.contact;
    j["file"] = h.file;
    if (!h.name.empty()) j["name"] = h.name;
    j["offset"] = h.offset;
    j["time"] = dated ? Json(time) : Json();
    j["time_value"] = h.time;
    j["direction"] =
        h.direction_known ? Json(h.incoming ? "in" : "out") : Json();
    j["sender"] = h.sender;
    j["text"] = Utf16ToUtf8(h.text);
    Json matches = Json::array();
    for (const Span& s : h.spans) {
      const size_t start = CodePoints(h.text, s.start);
      matches.push_back(
          {start, CodePoints(h.text, s.start + s.length) - start});
    }
    j["matches"] = matches;
    *out_ << (written_ == 0 ? "\n" : ",\n")
          << j.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  ++written_;
}

void HitWriter::End() {
  if (format_ == HitFormat::kJson) *out_ << (written_ == 0 ? "]\n" : "\n]\n");
}

}  // namespace tovalmere
