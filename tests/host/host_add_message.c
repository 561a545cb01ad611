/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * AddMessage (ordinal 3) as a host calls it: seven stack slots, the time in
 * two of them, low half first. The fixed run of testing/add_message_golden.h
 * must leave the very bytes the native tests check. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "host_checks.h"
#include "stack_call.h"
#include "testing/add_message_golden.h"

enum { kMaxText = 32769, kHeadSize = 37 };

static int g_stack_moved = 0;

/* Calls ordinal 3 and returns its 8-bit result. */
static uint32_t CallAddMessage(const char* path, uint32_t event_class,
                               int32_t sender, double time, const char* text) {
  uint32_t halves[2];
  uint32_t slots[7];
  uint32_t eax = 0;
  memcpy(halves, &time, sizeof halves);
  slots[0] = (uint32_t)(uintptr_t)path;
  slots[1] = event_class;
  slots[2] = (uint32_t)sender;
  slots[3] = halves[0];
  slots[4] = halves[1];
  slots[5] = (uint32_t)(uintptr_t)text;
  slots[6] = 0xDEADBEEFu; /* not used */
  if (StackCheckedCall((const void*)g_exports[3], slots, 7, &eax) != 0)
    g_stack_moved = 1;
  return eax & 0xFF;
}

/* The whole file into a new buffer; *size -1 when it cannot be read. */
static unsigned char* ReadAll(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  unsigned char* buf;
  *size = -1;
  if (f == NULL) return NULL;
  fseek(f, 0, SEEK_END);
  *size = ftell(f);
  fseek(f, 0, SEEK_SET);
  buf = (unsigned char*)malloc((size_t)*size + 1);
  if (buf == NULL || fread(buf, 1, (size_t)*size, f) != (size_t)*size)
    *size = -1;
  fclose(f);
  return buf;
}

static int FileIs(const char* path, const char* hex) {
  static unsigned char want[4096];
  size_t n = GoldenBytes(hex, want, sizeof want);
  long size;
  unsigned char* got = ReadAll(path, &size);
  int same = size == (long)n && memcmp(got, want, n) == 0;
  free(got);
  return same;
}

static void Append(const char* path, const char* hex) {
  static unsigned char bytes[4096];
  size_t n = GoldenBytes(hex, bytes, sizeof bytes);
  FILE* f = fopen(path, "ab");
  Check(f != NULL && fwrite(bytes, 1, n, f) == n && fclose(f) == 0,
        "AddMessage: records appended to the golden history");
}

static void GoldenRun(const char* folder) {
  char path[MAX_PATH];
  int i;
  snprintf(path, sizeof path, "%s%s", folder, GOLDEN_FILE_NAME);
  for (i = 0; i < kGoldenCallCount; ++i) {
    const struct GoldenCall* c = &kGoldenCalls[i];
    char what[128];
    uint32_t result =
        CallAddMessage(path, c->event_class, c->sender, c->time, c->text);
    snprintf(what, sizeof what, "AddMessage golden call %d gives %u (got %u)",
             i, (unsigned)c->result, (unsigned)result);
    Check(result == c->result, what);
    if (i == 0) {
      Check(FileIs(path, kGoldenFirstHex),
            "AddMessage: a new history holds one record");
      Append(path, kGoldenAppendHex);
    }
  }
  Check(FileIs(path, kGoldenFinalHex),
        "AddMessage: the golden run leaves the expected bytes");
  DeleteFileA(path);
}

/* Arguments that only the export sees: a null path, a null text, and a
 * text whose zero byte lies beyond the 32769 bytes kept, right before a
 * page that cannot be read. */
static void Arguments(const char* folder) {
  char path[MAX_PATH];
  long size;
  unsigned char* got;
  SYSTEM_INFO si;
  DWORD old;
  char* region;
  char* text;
  size_t span, i;

  Check(CallAddMessage(NULL, 1, 5, 39512.5, "x") == 97,
        "AddMessage: a null path gives 97");

  snprintf(path, sizeof path, "%s%s", folder, "5");
  Check(CallAddMessage(path, 1, 5, 39512.5, NULL) == 99,
        "AddMessage: a null text begins a history");
  got = ReadAll(path, &size);
  Check(size == kHeadSize && got[33] == 0 && got[34] == 0,
        "AddMessage: a null text is stored as an empty one");
  free(got);
  DeleteFileA(path);

  GetSystemInfo(&si);
  span = ((kMaxText + si.dwPageSize - 1) / si.dwPageSize) * si.dwPageSize;
  region = (char*)VirtualAlloc(NULL, span + si.dwPageSize,
                               MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  Check(region != NULL &&
            VirtualProtect(region + span, si.dwPageSize, PAGE_NOACCESS, &old),
        "AddMessage: a guard page after the text");
  if (region == NULL) return;
  text = region + span - kMaxText;
  for (i = 0; i < kMaxText; ++i) text[i] = (char)('a' + i % 26);
  Check(CallAddMessage(path, 1, 5, 39512.5, text) == 99,
        "AddMessage: a text without a zero byte in reach is cut, not overrun");
  got = ReadAll(path, &size);
  Check(size == kHeadSize + kMaxText && got[33] == 0x01 && got[34] == 0x80 &&
            got[35] == 0,
        "AddMessage: the text keeps its first 32769 bytes");
  free(got);
  DeleteFileA(path);
  VirtualFree(region, 0, MEM_RELEASE);
}

void CheckAddMessage(void) {
  char temp[MAX_PATH];
  char folder[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  snprintf(folder, sizeof folder, "%stovalmere-host-%lu-%lu\\", temp,
           (unsigned long)GetCurrentProcessId(), (unsigned long)GetTickCount());
  if (!CreateDirectoryA(folder, NULL)) {
    Check(0, "AddMessage: a temporary folder for the checks");
    return;
  }
  g_stack_moved = 0;
  GoldenRun(folder);
  Arguments(folder);
  Check(!g_stack_moved, "AddMessage removes its seven slots from the stack");
  Check(RemoveDirectoryA(folder), "AddMessage leaves no working file behind");
}
