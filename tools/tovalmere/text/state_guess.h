// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Finding the initial scrambling state a history was written with. Other
// programs that write these files may start the running state byte from
// another value than ours; their texts then unscramble into noise. Each of
// the 256 values is tried on a sample of the file's texts, and scored by the
// share of the decoded bytes that are letters, digits, spaces and common
// punctuation in the code page. The true state reads as text; any other
// turns most bytes into symbols, control codes and stray letters.

#ifndef TOVALMERE_TOOLS_TOVALMERE_TEXT_STATE_GUESS_H_
#define TOVALMERE_TOOLS_TOVALMERE_TEXT_STATE_GUESS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovalmere {

struct StateGuess {
  uint8_t state = 0;      // the best value
  double score = 0;       // its share of readable bytes, 0 to 1
  uint8_t runner_up = 0;  // the second best value
  double runner_up_score = 0;
  size_t bytes = 0;  // text bytes the scores rest on
};

class StateGuesser {
 public:
  // The texts looked at, in all: enough to tell, and bounded for big files.
  static constexpr size_t kMaxSampleBytes = 64 * 1024;

  // codepage must be one ConvertFromCodePage reads.
  explicit StateGuesser(int codepage);

  // A record's stored text with its key (SenderUin). Bytes beyond
  // kMaxSampleBytes in all are left out.
  void AddText(int32_t key, const std::string& stored);

  size_t sample_bytes() const { return sample_bytes_; }

  // The share of readable bytes under state; 0 without any text.
  double Score(uint8_t state) const;

  // The best value and how far ahead of the next it is. Without any text
  // the best is our own state with score 0.
  StateGuess Best() const;

 private:
  std::array<bool, 256> readable_;
  std::vector<std::pair<int32_t, std::string>> texts_;
  size_t sample_bytes_ = 0;
};

// One line for people: which value, how well it reads, how clearly it won.
std::string DescribeGuess(const StateGuess& guess);

// "0x5A (90)".
std::string StateName(uint8_t state);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_TEXT_STATE_GUESS_H_
