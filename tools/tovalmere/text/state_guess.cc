// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "text/state_guess.h"

#include <algorithm>
#include <cstdio>

#include "codepage/codepage_decode.h"
#include "history/scramble.h"

namespace tovalmere {

namespace {

// Letters of the scripts the single-byte ANSI code pages carry, digits,
// blanks and the punctuation that fills ordinary messages. Symbols, control
// codes and the rarer marks count against a state.
bool IsReadableUnit(char16_t u) {
  if (u < 0x80) {
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
        (u >= '0' && u <= '9')) {
      return true;
    }
    switch (u) {
      case ' ':
      case '\r':
      case '\n':
      case '\t':
      case '.':
      case ',':
      case '!':
      case '?':
      case '-':
      case ':':
      case ';':
      case '\'':
      case '"':
      case '(':
      case ')':
      case '/':
        return true;
      default:
        return false;
    }
  }
  if (u >= 0x00C0 && u <= 0x024F) return u != 0x00D7 && u != 0x00F7;  // Latin
  if (u >= 0x0300 && u <= 0x0323) return true;  // combining accents (1258)
  if (u >= 0x0386 && u <= 0x03CE) return u != 0x0387;  // Greek
  if (u >= 0x0400 && u <= 0x045F) return true;         // Cyrillic
  if (u == 0x0490 || u == 0x0491) return true;         // Ukrainian Ghe
  if (u >= 0x05B0 && u <= 0x05EA) return true;         // Hebrew, with points
  if (u >= 0x0621 && u <= 0x0652) return true;         // Arabic
  if (u >= 0x0660 && u <= 0x0669) return true;         // Arabic digits
  if (u == 0x067E || u == 0x0686 || u == 0x0698 || u == 0x06AF)
    return true;  // Persian
  if ((u >= 0x0E01 && u <= 0x0E3A) || (u >= 0x0E40 && u <= 0x0E4E))
    return true;                                // Thai
  if (u >= 0x1E00 && u <= 0x1EFF) return true;  // Latin extended additional
  switch (u) {
    case 0x00A0:  // no-break space
    case 0x00AB:
    case 0x00BB:  // guillemets
    case 0x2013:
    case 0x2014:  // dashes
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x201E:  // quotes
    case 0x2026:  // ellipsis
    case 0x2116:  // numero sign
      return true;
    default:
      return false;
  }
}

}  // namespace

StateGuesser::StateGuesser(int codepage) {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    std::u16string unit;
    readable_[b] = ConvertFromCodePage(codepage, &byte, 1, &unit) &&
                   unit.size() == 1 && IsReadableUnit(unit[0]);
  }
}

void StateGuesser::AddText(int32_t key, const std::string& stored) {
  if (sample_bytes_ >= kMaxSampleBytes || stored.empty()) return;
  const size_t take = std::min(stored.size(), kMaxSampleBytes - sample_bytes_);
  texts_.emplace_back(key, stored.substr(0, take));
  sample_bytes_ += take;
}

double StateGuesser::Score(uint8_t state) const {
  if (sample_bytes_ == 0) return 0;
  size_t good = 0;
  std::string bytes;
  for (const auto& text : texts_) {
    bytes = text.second;
    UnscrambleText(&bytes[0], bytes.size(), text.first, state);
    for (char c : bytes) good += readable_[static_cast<unsigned char>(c)];
  }
  return static_cast<double>(good) / static_cast<double>(sample_bytes_);
}

StateGuess StateGuesser::Best() const {
  StateGuess g;
  g.bytes = sample_bytes_;
  g.state = kScrambleInitialState;
  if (sample_bytes_ == 0) {
    g.runner_up = static_cast<uint8_t>(kScrambleInitialState + 1);
    return g;
  }
  std::array<double, 256> scores;
  for (int s = 0; s < 256; ++s) scores[s] = Score(static_cast<uint8_t>(s));
  // A tie goes to our own state, then to the lower value.
  g.score = scores[g.state];
  for (int s = 0; s < 256; ++s) {
    if (scores[s] > g.score) {
      g.state = static_cast<uint8_t>(s);
      g.score = scores[s];
    }
  }
  bool have_runner_up = false;
  for (int s = 0; s < 256; ++s) {
    if (s == g.state) continue;
    if (!have_runner_up || scores[s] > g.runner_up_score) {
      g.runner_up = static_cast<uint8_t>(s);
      g.runner_up_score = scores[s];
      have_runner_up = true;
    }
  }
  return g;
}

std::string StateName(uint8_t state) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X (%d)", state, state);
  return buf;
}

std::string DescribeGuess(const StateGuess& g) {
  if (g.bytes == 0) {
    return "no text to judge by; reading with " +
           StateName(kScrambleInitialState);
  }
  // States a bit or two away from the true one shift a few bytes of every
  // eight and leave the rest as they were, so even they stay well behind
  // one that reads as text throughout: a lead of a few percent, some bytes
  // at least, is clear.
  const double lead = g.score - g.runner_up_score;
  const double lead_bytes = lead * static_cast<double>(g.bytes);
  const char* verdict = g.score >= 0.9 && lead >= 0.04 && lead_bytes >= 2.5
                            ? "a clear win"
                        : lead_bytes >= 0.5 ? "a narrow win"
                                            : "no clear winner";
  char buf[200];
  std::snprintf(
      buf, sizeof buf,
      "state %s: %.1f%% of %zu text bytes read as text; next best %s at "
      "%.1f%%: %s",
      StateName(g.state).c_str(), 100 * g.score, g.bytes,
      StateName(g.runner_up).c_str(), 100 * g.runner_up_score, verdict);
  return buf;
}

}  // namespace tovalmere
