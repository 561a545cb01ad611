// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Telling the code page of stored texts from the texts themselves, with
// Debian's libuchardet. Only the code pages histories are kept in count
// (874, 1250 to 1258); what the detector names otherwise is taken for the
// one of them that writes the same script. How sure the guess is: the texts
// are cut into parts, each part is judged alone, and the share of the parts
// that agree with the whole is the measure.
//
// A build without libuchardet (a Windows one made without the libraries of
// scripts/build-windows-deps) has Available() false.

#ifndef TOVALMERE_TOOLS_TOVALMERE_TEXT_CODEPAGE_GUESS_H_
#define TOVALMERE_TOOLS_TOVALMERE_TEXT_CODEPAGE_GUESS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace tovalmere {

struct CodePageGuess {
  bool found = false;  // one of our code pages was told
  bool ascii_only =
      false;  // no byte above 0x7F: every code page reads the texts alike
  int codepage = 0;
  std::string detected;  // the detector's own name for it
  int parts = 0;         // parts of the texts judged alone
  int agreeing = 0;      // of them, those that gave the same code page
  size_t bytes = 0;      // text bytes looked at
};

class CodePageGuesser {
 public:
  // Enough text to tell; later texts are left out.
  static constexpr size_t kMaxSampleBytes = 256 * 1024;

  static bool Available();

  // One unscrambled text in its code page.
  void AddText(const std::string& bytes);
  bool full() const { return bytes_ >= kMaxSampleBytes; }

  CodePageGuess Guess() const;

 private:
  std::vector<std::string> texts_;
  size_t bytes_ = 0;
};

// The code page that a detector's charset name stands for among ours; 0 for
// none (UTF-8, say).
int CodePageForCharset(const std::string& charset);

// "code page 1251 (the detector says WINDOWS-1251; 7 of 8 parts agree)".
std::string DescribeCodePageGuess(const CodePageGuess& guess);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_TEXT_CODEPAGE_GUESS_H_
