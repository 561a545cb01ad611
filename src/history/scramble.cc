// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/scramble.h"

namespace tovalmere {

namespace {

inline uint8_t Ror3(uint8_t v) { return static_cast<uint8_t>((v >> 3) | (v << 5)); }
inline uint8_t Rol3(uint8_t v) { return static_cast<uint8_t>((v << 3) | (v >> 5)); }

inline uint8_t K0(int32_t key) { return static_cast<uint8_t>(static_cast<uint32_t>(key)); }
inline uint8_t K1(int32_t key) {
  return static_cast<uint8_t>(static_cast<uint32_t>(key) >> 20);
}

}  // namespace

void ScrambleText(char* text, size_t len, int32_t key, uint8_t state) {
  const uint8_t k0 = K0(key), k1 = K1(key);
  uint8_t s = state;
  for (size_t i = 0; i < len; ++i) {
    uint8_t a = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) + k0);
    a = static_cast<uint8_t>(Ror3(static_cast<uint8_t>(a ^ k1)) ^ s);
    text[i] = static_cast<char>(a);
    s = Ror3(s);
  }
}

void UnscrambleText(char* text, size_t len, int32_t key, uint8_t state) {
  const uint8_t k0 = K0(key), k1 = K1(key);
  uint8_t s = state;
  for (size_t i = 0; i < len; ++i) {
    uint8_t c = static_cast<uint8_t>(Rol3(static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ s)) ^ k1);
    text[i] = static_cast<char>(static_cast<uint8_t>(c - k0));
    s = Ror3(s);
  }
}

}  // namespace tovalmere
