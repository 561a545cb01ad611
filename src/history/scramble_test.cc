// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/scramble.h"

#include <string>

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

std::string Scrambled(std::string text, int32_t key) {
  ScrambleText(&text[0], text.size(), key);
  return text;
}

TEST(ScrambleTest, RoundTripsEveryByteUnderManyKeys) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int32_t key :
       {0, 1, 255, 123456789, -1, -123456789, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(key);
    std::string s = Scrambled(all, key);
    EXPECT_NE(all, s);
    UnscrambleText(&s[0], s.size(), key);
    EXPECT_EQ(all, s);
  }
}

TEST(ScrambleTest, OnlyTheLowByteAndBits20To27OfTheKeyCount) {
  const std::string text = "Hello, world";
  EXPECT_NE(Scrambled(text, 1), Scrambled(text, 2));    // K0
  EXPECT_EQ(Scrambled(text, 1), Scrambled(text, 257));  // bits 8-19
  EXPECT_EQ(Scrambled(text, 1), Scrambled(text, 1 | (1 << 19)));
  EXPECT_NE(Scrambled(text, 1), Scrambled(text, 1 | (1 << 20)));  // K1
  EXPECT_NE(Scrambled(text, 1), Scrambled(text, 1 | (1 << 27)));
  EXPECT_EQ(Scrambled(text, 1), Scrambled(text, 1 | (1 << 28)));  // bits 28-31
  // A negative key uses its two's-complement bits: -1 has K0 = K1 = 0xFF.
  EXPECT_EQ(Scrambled(text, -1), Scrambled(text, 0x0FF000FF));
}

TEST(ScrambleTest, StateRepeatsEveryEightBytes) {
  std::string s = Scrambled(std::string(16, 'a'), 77);
  EXPECT_EQ(s.substr(0, 8), s.substr(8, 8));
  EXPECT_NE(s[0], s[1]);
  EXPECT_EQ(Scrambled("abcdefghXYZ", 5).substr(0, 8),
            Scrambled("abcdefghQRS", 5).substr(0, 8));
}

TEST(ScrambleTest, FollowsTheByteRecipe) {
  // b = 'A' (0x41), key 0x00300010: K0 = 0x10, K1 = 0x03.
  // a = 0x51 ^ 0x03 = 0x52; ror3 = 0x4A; xor the initial state.
  // The state is rotated right, not left, before the second byte.
  const uint8_t second_state = static_cast<uint8_t>(
      (kScrambleInitialState >> 3) | (kScrambleInitialState << 5));
  std::string s = Scrambled("AA", 0x00300010);
  EXPECT_EQ(static_cast<uint8_t>(0x4A ^ kScrambleInitialState),
            static_cast<uint8_t>(s[0]));
  EXPECT_EQ(static_cast<uint8_t>(0x4A ^ second_state),
            static_cast<uint8_t>(s[1]));
  std::string empty;
  ScrambleText(&empty[0], 0, 5);
  EXPECT_TRUE(empty.empty());
}

// The recipe one byte at a time, as the format describes it.
std::string ScrambledByteByByte(const std::string& text, int32_t key,
                                uint8_t state) {
  const uint32_t k = static_cast<uint32_t>(key);
  const uint8_t k0 = static_cast<uint8_t>(k),
                k1 = static_cast<uint8_t>(k >> 20);
  std::string out = text;
  for (char& c : out) {
    const uint8_t a = static_cast<uint8_t>(
        static_cast<uint8_t>(static_cast<uint8_t>(c) + k0) ^ k1);
    c = static_cast<char>(static_cast<uint8_t>((a >> 3) | (a << 5)) ^ state);
    state = static_cast<uint8_t>((state >> 3) | (state << 5));
  }
  return out;
}

TEST(ScrambleTest, LongTextsMatchTheRecipeAtEveryLength) {
  // Lengths around the 16-byte blocks the routines work in, and a state
  // other than the initial one.
  std::string text;
  for (int i = 0; i < 70; ++i) text += static_cast<char>((i * 151 + 7) & 0xFF);
  for (const uint8_t state :
       {kScrambleInitialState, static_cast<uint8_t>(0xC3)}) {
    for (size_t len = 0; len <= text.size(); ++len) {
      SCOPED_TRACE(len);
      const std::string plain = text.substr(0, len);
      std::string s = plain;
      ScrambleText(&s[0], s.size(), 0x0AB00017, state);
      EXPECT_EQ(ScrambledByteByByte(plain, 0x0AB00017, state), s);
      UnscrambleText(&s[0], s.size(), 0x0AB00017, state);
      EXPECT_EQ(plain, s);
    }
  }
}

}  // namespace
}  // namespace tovalmere
