// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The reversible byte-wise scrambling of record texts. The key is the
// record's SenderUin; only its low byte (K0) and bits 20-27 (K1) take part.
// A running state byte starts at kScrambleInitialState and is rotated right
// by 3 bits after every byte, so it repeats every 8 bytes.
//
// Both routines work in place, in one pass, without allocating.

#ifndef TOVALMERE_HISTORY_SCRAMBLE_H_
#define TOVALMERE_HISTORY_SCRAMBLE_H_

#include <cstddef>
#include <cstdint>

namespace tovalmere {

// The state the running byte starts from, in both directions. Changing it
// makes every stored text unreadable: it is part of the file format, and
// docs/format.md gives it with the rest of the format.
constexpr uint8_t kScrambleInitialState = 0x5A;

// Each byte b becomes ror(((b + K0) mod 256) xor K1, 3) xor S.
void ScrambleText(char* text, size_t len, int32_t key,
                  uint8_t state = kScrambleInitialState);
// Undoes ScrambleText with the same key and state.
void UnscrambleText(char* text, size_t len, int32_t key,
                    uint8_t state = kScrambleInitialState);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_SCRAMBLE_H_
