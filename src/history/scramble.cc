// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/scramble.h"

namespace tovalmere {

namespace {

inline uint8_t Ror3(uint8_t v) {
  return static_cast<uint8_t>((v >> 3) | (v << 5));
}
inline uint8_t Rol3(uint8_t v) {
  return static_cast<uint8_t>((v << 3) | (v >> 5));
}

inline uint8_t K0(int32_t key) {
  return static_cast<uint8_t>(static_cast<uint32_t>(key));
}
inline uint8_t K1(int32_t key) {
  return static_cast<uint8_t>(static_cast<uint32_t>(key) >> 20);
}

// The running state byte for 16 bytes from state on. It repeats every 8
// bytes, so laid out in advance it leaves no byte depending on the one
// before, and a block of 16 bytes is one vector operation.
struct StateBlock {
  uint8_t s[16];
  explicit StateBlock(uint8_t state) {
    for (uint8_t& b : s) {
      b = state;
      state = Ror3(state);
    }
  }
};

// Replaces every byte b with op(b, state byte), 16 bytes at a time.
template <typename Op>
void TransformBytes(char* text, size_t len, uint8_t state, Op op) {
  const StateBlock block(state);
  unsigned char* p = reinterpret_cast<unsigned char*>(text);
  size_t i = 0;
  for (; i + 16 <= len; i += 16) {
    for (size_t j = 0; j < 16; ++j) p[i + j] = op(p[i + j], block.s[j]);
  }
  for (size_t j = 0; i < len; ++i, ++j) p[i] = op(p[i], block.s[j]);
}

}  // namespace

void ScrambleText(char* text, size_t len, int32_t key, uint8_t state) {
  const uint8_t k0 = K0(key), k1 = K1(key);
  TransformBytes(text, len, state, [k0, k1](uint8_t b, uint8_t s) {
    return static_cast<uint8_t>(
        Ror3(static_cast<uint8_t>(static_cast<uint8_t>(b + k0) ^ k1)) ^ s);
  });
}

void UnscrambleText(char* text, size_t len, int32_t key, uint8_t state) {
  const uint8_t k0 = K0(key), k1 = K1(key);
  TransformBytes(text, len, state, [k0, k1](uint8_t b, uint8_t s) {
    return static_cast<uint8_t>(
        static_cast<uint8_t>(Rol3(static_cast<uint8_t>(b ^ s)) ^ k1) - k0);
  });
}

}  // namespace tovalmere
