/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * One fixed run of AddMessage calls and the exact bytes it must leave. The
 * native unit tests and the Windows host program both replay it (the host
 * through the DLL's ordinal), so the two builds are held to the same bytes.
 * Plain C, so that the host can include it.
 *
 * The run, on the history of contact 1234567 whose owner is 7654321, on
 * 5 March 2008:
 *  1. into a missing file: 09:00 from the contact, "Hi": result 99, the file
 *     is kGoldenFirstHex;
 *  2. two records are appended as they are (kGoldenAppendHex): an untimed
 *     event from the owner stored at 16:30, and 12:00 from the contact;
 *  3. four calls, each with result 0: 11:15 from the contact, six Cyrillic
 *     letters in code page 1251, which goes before the untimed event because
 *     that one is fitted to 11:30; 12:00 from the owner, after the stored
 *     12:00; 06:00 of class 2 with an empty text, first; 13:30, last.
 * The file is then kGoldenFinalHex. Every time given is an exact binary
 * fraction, so each literal means the same bits to every compiler; only the
 * fitted 11:30 comes from arithmetic.
 *
 * Each record is written as: Marker, EventClass, SenderUin, Time; ExtraSize,
 * ExtraTag, ExtraLen, MsgType, TextLen; the scrambled text. Blanks in the
 * hex are there for reading only. */

#ifndef TOVALMERE_TESTING_ADD_MESSAGE_GOLDEN_H_
#define TOVALMERE_TESTING_ADD_MESSAGE_GOLDEN_H_

#include <stddef.h>
#include <stdint.h>

#define GOLDEN_FILE_NAME "1234567"

struct GoldenCall {
  uint32_t event_class;
  int32_t sender;
  double time;
  const char* text;
  uint32_t result;
};

/* kGoldenAppendHex is appended after the first call. */
static const struct GoldenCall kGoldenCalls[] = {
    {1, 1234567, 39512.375, "Hi", 99},
    {1, 1234567, 39512.46875, "\xCF\xF0\xE8\xE2\xE5\xF2", 0},
    {1, 7654321, 39512.5, "Ok", 0},
    {2, 7654321, 39512.25, "", 0},
    {1, 1234567, 39512.5625, "Bye", 0},
};
enum { kGoldenCallCount = sizeof kGoldenCalls / sizeof kGoldenCalls[0] };

static const char kGoldenFirstHex[] =
    /* 09:00 contact "Hi" */
    "FFFFFFFF 01 87D61200 000000000C4BE340"
    "0C000000 01000000 04000000 04000000 02000000"
    "8375";

static const char kGoldenAppendHex[] =
    /* untimed, stored 16:30, owner "late" */
    "FFFFFFFF 01 B1CB7400 00000000164BE340"
    "0C000000 01000000 04000000 06000000 04000000"
    "19E92D0F"
    /* 12:00 contact "Noon" */
    "FFFFFFFF 01 87D61200 00000000104BE340"
    "0C000000 01000000 04000000 04000000 04000000"
    "C0B597B3";

static const char kGoldenFinalHex[] =
    /* 06:00 owner, class 2, no text */
    "FFFFFFFF 02 B1CB7400 00000000084BE340"
    "0C000000 01000000 04000000 04000000 00000000"
    /* 09:00 contact "Hi" */
    "FFFFFFFF 01 87D61200 000000000C4BE340"
    "0C000000 01000000 04000000 04000000 02000000"
    "8375"
    /* 11:15 contact, six Cyrillic letters of code page 1251 */
    "FFFFFFFF 01 87D61200 000000000F4BE340"
    "0C000000 01000000 04000000 04000000 06000000"
    "B085A42008BB"
    /* the untimed event with its fitted time, 11:30, still untimed */
    "FFFFFFFF 01 B1CB7400 575555550F4BE340"
    "0C000000 01000000 04000000 06000000 04000000"
    "19E92D0F"
    /* 12:00 contact "Noon" */
    "FFFFFFFF 01 87D61200 00000000104BE340"
    "0C000000 01000000 04000000 04000000 04000000"
    "C0B597B3"
    /* 12:00 owner "Ok", after the stored 12:00 */
    "FFFFFFFF 01 B1CB7400 00000000104BE340"
    "0C000000 01000000 04000000 04000000 02000000"
    "BA28"
    /* 13:30 contact "Bye" */
    "FFFFFFFF 01 87D61200 00000000124BE340"
    "0C000000 01000000 04000000 04000000 03000000"
    "436BD4";

/* Turns one of the hex texts above into its bytes, at most cap of them;
 * returns the count. */
static inline size_t GoldenBytes(const char* hex, unsigned char* out,
                                 size_t cap) {
  size_t n = 0;
  int high = -1;
  for (; *hex != '\0' && n < cap; ++hex) {
    int v;
    if (*hex >= '0' && *hex <= '9') {
      v = *hex - '0';
    } else if (*hex >= 'A' && *hex <= 'F') {
      v = *hex - 'A' + 10;
    } else {
      continue; /* blanks */
    }
    if (high < 0) {
      high = v;
    } else {
      out[n++] = (unsigned char)(high * 16 + v);
      high = -1;
    }
  }
  return n;
}

#endif /* TOVALMERE_TESTING_ADD_MESSAGE_GOLDEN_H_ */
