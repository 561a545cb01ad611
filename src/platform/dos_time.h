// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The MS-DOS date and time words in which RawFile::DosTime gives a file's
// last-write time. Windows packs them itself (FileTimeToDosDateTime); the
// POSIX layer packs them here, and both keep to the years the date word can
// hold.

#ifndef TOVALMERE_PLATFORM_DOS_TIME_H_
#define TOVALMERE_PLATFORM_DOS_TIME_H_

#include <cstdint>

namespace tovalmere {

// The years the date word holds: seven bits counted from 1980.
constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;

// Packs a wall-clock time (month 1-12, day 1-31, hour 0-23, minute 0-59,
// second 0-60) into the date word (high 16 bits) and the time word (low 16
// bits) of *stamp, seconds halved down. Returns false, leaving *stamp alone,
// for a year outside kFirstDosYear..kLastDosYear.
bool PackDosTime(int year, int month, int day, int hour, int minute, int second,
                 int32_t* stamp);

}  // namespace tovalmere

#endif  // TOVALMERE_PLATFORM_DOS_TIME_H_
