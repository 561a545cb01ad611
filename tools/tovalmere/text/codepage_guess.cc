// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "text/codepage_guess.h"

#include <algorithm>
#include <cctype>

#if TOVALMERE_HAVE_UCHARDET
#include <uchardet/uchardet.h>
#endif

namespace tovalmere {

namespace {

// Texts judged alone, for the measure of sureness.
constexpr int kParts = 8;

#if TOVALMERE_HAVE_UCHARDET
std::string Detect(const std::vector<std::string>& texts, size_t from,
                   size_t to) {
  uchardet_t ud = uchardet_new();
  if (ud == nullptr) return std::string();
  for (size_t i = from; i < to; ++i) {
    // A line break between texts, so that no word runs into the next.
    uchardet_handle_data(ud, texts[i].data(), texts[i].size());
    uchardet_handle_data(ud, "\n", 1);
  }
  uchardet_data_end(ud);
  std::string name = uchardet_get_charset(ud);
  uchardet_delete(ud);
  return name;
}
#endif

bool HasHighByte(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80;
  });
}

}  // namespace

bool CodePageGuesser::Available() { return TOVALMERE_HAVE_UCHARDET != 0; }

void CodePageGuesser::AddText(const std::string& bytes) {
  if (full() || bytes.empty()) return;
  texts_.push_back(bytes);
  bytes_ += bytes.size();
}

int CodePageForCharset(const std::string& charset) {
  std::string n;
  for (char c : charset)
    n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  struct Entry {
    const char* name;
    int codepage;
  };
  // The detector may name an ISO or DOS relative of the code page the texts
  // are in: histories hold ANSI code pages only, so the relative stands for
  // the ANSI page of its script.
  static const Entry kEntries[] = {
      {"WINDOWS-874", 874},   {"TIS-620", 874},
      {"ISO-8859-11", 874},   {"WINDOWS-1250", 1250},
      {"ISO-8859-2", 1250},   {"ISO-8859-16", 1250},
      {"IBM852", 1250},       {"MAC-CENTRALEUROPE", 1250},
      {"WINDOWS-1251", 1251}, {"ISO-8859-5", 1251},
      {"KOI8-R", 1251},       {"KOI8-U", 1251},
      {"IBM855", 1251},       {"IBM866", 1251},
      {"MAC-CYRILLIC", 1251}, {"X-MAC-CYRILLIC", 1251},
      {"WINDOWS-1252", 1252}, {"ISO-8859-1", 1252},
      {"ISO-8859-15", 1252},  {"ISO-8859-3", 1252},
      {"WINDOWS-1253", 1253}, {"ISO-8859-7", 1253},
      {"WINDOWS-1254", 1254}, {"ISO-8859-9", 1254},
      {"WINDOWS-1255", 1255}, {"ISO-8859-8", 1255},
      {"WINDOWS-1256", 1256}, {"ISO-8859-6", 1256},
      {"WINDOWS-1257", 1257}, {"ISO-8859-13", 1257},
      {"ISO-8859-4", 1257},   {"ISO-8859-10", 1257},
      {"WINDOWS-1258", 1258}, {"VISCII", 1258},
  };
  for (const Entry& e : kEntries) {
    if (n == e.name) return e.codepage;
  }
  return 0;
}

CodePageGuess CodePageGuesser::Guess() const {
  CodePageGuess g;
  g.bytes = bytes_;
  std::vector<std::string> high;  // only texts that tell anything
  for (const std::string& t : texts_) {
    if (HasHighByte(t)) high.push_back(t);
  }
  if (high.empty()) {
    g.ascii_only = true;
    return g;
  }
#if TOVALMERE_HAVE_UCHARDET
  g.detected = Detect(high, 0, high.size());
  g.codepage = CodePageForCharset(g.detected);
  g.found = g.codepage != 0;
  const int parts = std::min<int>(kParts, static_cast<int>(high.size()));
  for (int p = 0; p < parts; ++p) {
    const size_t from =
        high.size() * static_cast<size_t>(p) / static_cast<size_t>(parts);
    const size_t to =
        high.size() * static_cast<size_t>(p + 1) / static_cast<size_t>(parts);
    ++g.parts;
    if (g.found && CodePageForCharset(Detect(high, from, to)) == g.codepage)
      ++g.agreeing;
  }
#endif
  return g;
}

std::string DescribeCodePageGuess(const CodePageGuess& g) {
  if (g.ascii_only) {
    return g.bytes == 0
               ? "no text to tell the code page by"
               : "the texts are plain ASCII, which every code page reads alike";
  }
  if (!g.found) {
    return "the code page could not be told (the detector says " +
           (g.detected.empty() ? std::string("nothing") : g.detected) + ")";
  }
  std::string s = "code page " + std::to_string(g.codepage) +
                  " (the detector says " + g.detected + "; " +
                  std::to_string(g.agreeing) + " of " +
                  std::to_string(g.parts) + " part" +
                  (g.parts == 1 ? "" : "s") + " of the texts agree";
  if (g.parts > 1 && g.agreeing * 2 <= g.parts) s += ": not sure";
  return s + ")";
}

}  // namespace tovalmere
