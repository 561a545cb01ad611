// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What the exports share: taking arguments over from the caller and handing
// the report back.

#ifndef TOVALMERE_EXPORTS_FRAME_H_
#define TOVALMERE_EXPORTS_FRAME_H_

#include <cstdint>
#include <string>

namespace tovalmere {

// The longest string an argument can carry.
constexpr size_t kMaxArgumentLength = 255;

// Copies a length-prefixed string (one count byte, then the bytes) into the
// export's own storage. A null address gives an empty string: unused
// arguments are often passed as null.
std::string TakeLengthPrefixed(const uint8_t* arg);

// Appends the separator to a folder argument that does not end in one, then
// cuts it to 255 bytes: a full 255-byte argument stays as it is, an empty one
// becomes the separator alone.
void EndWithSeparator(std::string* folder, char separator);

// Copies the bytes of src before its zero byte, at most max_len of them, to
// dest and puts a zero byte after them. dest must hold max_len + 1 bytes.
// Returns dest.
char* CopyTextBounded(char* dest, const char* src, uint32_t max_len);

// Stores the report's length (its low 16 bits) in *report_len and, when
// buffer is not null, copies the report into it with CopyTextBounded.
void HandBackReport(const std::string& report, char* buffer, uint32_t capacity,
                    uint16_t* report_len);

}  // namespace tovalmere

#endif  // TOVALMERE_EXPORTS_FRAME_H_
