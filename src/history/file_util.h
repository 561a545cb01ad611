// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Small helpers on names and files that the operations share. None keeps
// state.

#ifndef TOVALMERE_HISTORY_FILE_UTIL_H_
#define TOVALMERE_HISTORY_FILE_UTIL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tovalmere {

// The number at the start of text: blanks (code 32) skipped, then an
// optional sign and decimal digits, or a hexadecimal prefix ("$", "x", "X",
// "0x", "0X") and hex digits. A character that is no digit ends the number
// early, and the sign is then dropped ("-12x" gives 12). No digit at all
// gives 0. Digits accumulate modulo 2^32, read as a signed 32-bit value.
int32_t TextToInt(std::string_view text);

// The characters after the last separator of text; all of text when it has
// none or ends in one. Only the platform's separator counts.
std::string LastPathPart(const std::string& text, char separator);

// True when every character is one of 0-9; true for an empty text.
bool IsAllDigits(const std::string& text);

// Opens an existing file with the access of mode bits 0-1 (0 read, 1 write,
// 2 read and write) and the sharing of bits 4-7 (0 or 1 none, 2 read,
// 3 write, 4 read and write). An invalid mode (access 3, sharing 5 to 15)
// fails without touching the file system.
Status OpenExistingFile(FileSystem* fs, const std::string& name, uint32_t mode,
                        std::unique_ptr<RawFile>* file);

// The file's last-write time, local, as an MS-DOS date word (high) and time
// word (low); -1 when it cannot be had. The file is opened for writing, so
// a read-only file has no time.
int32_t GetFileDosTime(FileSystem* fs, const std::string& name);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_FILE_UTIL_H_
