// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "text/state_guess.h"

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "gtest/gtest.h"
#include "history/scramble.h"

namespace tovalmere {
namespace {

std::string InCodePage(int codepage, const std::u16string& text) {
  std::string bytes;
  EXPECT_TRUE(ConvertToCodePage(codepage, text.data(), text.size(), &bytes));
  return bytes;
}

std::string Scrambled(std::string bytes, int32_t key, uint8_t state) {
  ScrambleText(&bytes[0], bytes.size(), key, state);
  return bytes;
}

struct Message {
  int32_t key;
  std::u16string text;
};

const std::vector<Message> kLatin = {
    {123456789, u"Hello, are you coming to the station tomorrow?"},
    {987654, u"Yes. I'll be there at ten - see you!"},
    {123456789, u"Great, thanks"},
};
const std::vector<Message> kCyrillic = {
    {123456789, u"Привет! Ты завтра придёшь на вокзал?"},
    {987654, u"Да, буду в десять. До встречи"},
    {123456789, u"Хорошо, спасибо"},
};

TEST(StateGuessTest, FindsTheStateTextsWereScrambledWith) {
  const struct {
    const char* name;
    const std::vector<Message>* messages;
    int codepage;
  } kTexts[] = {{"Latin", &kLatin, 1252}, {"Cyrillic", &kCyrillic, 1251}};
  for (const auto& t : kTexts) {
    for (int state : {0x5A, 0x00, 0x01, 0x37, 0xA5, 0xC3, 0xFF}) {
      StateGuesser guesser(t.codepage);
      for (const Message& m : *t.messages) {
        guesser.AddText(m.key, Scrambled(InCodePage(t.codepage, m.text), m.key,
                                         static_cast<uint8_t>(state)));
      }
      const StateGuess g = guesser.Best();
      EXPECT_EQ(state, g.state) << t.name << ", state " << state;
      EXPECT_EQ(1.0, g.score) << t.name << ", state " << state;
      EXPECT_NE(g.state, g.runner_up);
      // Not merely first: ahead of every other value by some bytes.
      EXPECT_LT(g.runner_up_score, 0.95) << t.name << ", state " << state;
      EXPECT_NE(std::string::npos, DescribeGuess(g).find("a clear win"))
          << DescribeGuess(g);
    }
  }
}

TEST(StateGuessTest, WithoutTextKeepsOurOwnState) {
  StateGuesser guesser(1252);
  guesser.AddText(5, "");
  const StateGuess g = guesser.Best();
  EXPECT_EQ(kScrambleInitialState, g.state);
  EXPECT_EQ(0u, g.bytes);
  EXPECT_NE(std::string::npos, DescribeGuess(g).find("no text"));
}

TEST(StateGuessTest, SampleIsBounded) {
  StateGuesser guesser(1252);
  const std::string stored = Scrambled(std::string(30000, 'a'), 5, 0x10);
  for (int i = 0; i < 4; ++i) guesser.AddText(5, stored);
  EXPECT_EQ(StateGuesser::kMaxSampleBytes, guesser.sample_bytes());
  EXPECT_EQ(0x10, guesser.Best().state);
}

}  // namespace
}  // namespace tovalmere
