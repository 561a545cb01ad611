/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * Splicing (ordinal 5) as a host calls it: nine stack slots, the folders as
 * length-prefixed strings, the report triple last. The folder merge of
 * testing/splicing_golden.h must give the very report and bytes the native
 * tests check. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "host_checks.h"
#include "stack_call.h"
#include "testing/add_message_golden.h"
#include "testing/splicing_golden.h"

static int g_moved = 0;

static uint32_t CallSplicing(const char* source, const char* target,
                             char* buffer, uint32_t capacity,
                             uint16_t* report_len) {
  unsigned char src[256], dst[256];
  uint32_t slots[9], eax = 0;
  src[0] = (unsigned char)strlen(source);
  memcpy(src + 1, source, src[0]);
  dst[0] = (unsigned char)strlen(target);
  memcpy(dst + 1, target, dst[0]);
  slots[0] = (uint32_t)(uintptr_t)src;
  slots[1] = (uint32_t)(uintptr_t)dst;
  slots[2] = (uint32_t)(uintptr_t)src; /* copied, not used */
  slots[3] = (uint32_t)(uintptr_t)dst;
  slots[4] = 0xDEADBEEFu;
  slots[5] = 0xDEADBEEFu;
  slots[6] = (uint32_t)(uintptr_t)buffer;
  slots[7] = capacity;
  slots[8] = (uint32_t)(uintptr_t)report_len;
  if (StackCheckedCall((const void*)g_exports[5], slots, 9, &eax) != 0)
    g_moved = 1;
  return eax & 0xFF;
}

static void WriteHex(const char* path, const char* hex) {
  static unsigned char bytes[4096];
  size_t n = GoldenBytes(hex, bytes, sizeof bytes);
  FILE* f = fopen(path, "wb");
  Check(f != NULL && fwrite(bytes, 1, n, f) == n && fclose(f) == 0,
        "Splicing: golden files written");
}

static int FileHolds(const char* path, const char* hex) {
  static unsigned char want[4096], got[4096];
  size_t n = GoldenBytes(hex, want, sizeof want), m;
  FILE* f = fopen(path, "rb");
  if (f == NULL) return 0;
  m = fread(got, 1, sizeof got, f);
  fclose(f);
  return m == n && memcmp(got, want, n) == 0;
}

void CheckSplicing(void) {
  char base[MAX_PATH], s[MAX_PATH], t[MAX_PATH], path[MAX_PATH], report[512];
  uint16_t len = 0xAAAA;
  size_t i;
  GetTempPathA(sizeof base, base);
  snprintf(s, sizeof s, "%stovalmere-splicing-%lu-s", base,
           GetCurrentProcessId());
  snprintf(t, sizeof t, "%stovalmere-splicing-%lu-t", base,
           GetCurrentProcessId());
  CreateDirectoryA(s, NULL);
  CreateDirectoryA(t, NULL);
  for (i = 0;
       i < sizeof kSplicingGoldenBefore / sizeof kSplicingGoldenBefore[0];
       ++i) {
    const struct SplicingGoldenFile* g = &kSplicingGoldenBefore[i];
    snprintf(path, sizeof path, "%s\\%s", g->folder == 's' ? s : t, g->name);
    WriteHex(path, g->hex);
  }

  /* A missing source: 12, and the report triple is not touched. */
  memset(report, '#', sizeof report);
  snprintf(path, sizeof path, "%s\\missing", base);
  Check(CallSplicing(path, t, report, sizeof report - 1, &len) == 12 &&
            len == 0xAAAA && report[0] == '#',
        "Splicing: a missing source folder gives 12 and leaves Buffer and "
        "ReportLen");

  /* Folders without a trailing backslash get one. */
  Check(CallSplicing(s, t, report, sizeof report - 1, &len) == 0,
        "Splicing: result 0");
  Check(strcmp(report, kSplicingGoldenReport) == 0 &&
            len == strlen(kSplicingGoldenReport),
        "Splicing: the golden report");
  for (i = 0; i < sizeof kSplicingGoldenAfter / sizeof kSplicingGoldenAfter[0];
       ++i) {
    const struct SplicingGoldenFile* g = &kSplicingGoldenAfter[i];
    char what[128];
    snprintf(path, sizeof path, "%s\\%s", g->folder == 's' ? s : t, g->name);
    snprintf(what, sizeof what, "Splicing: golden bytes of %c\\%s", g->folder,
             g->name);
    Check(FileHolds(path, g->hex), what);
    DeleteFileA(path);
  }
  Check(!g_moved, "Splicing removes exactly its nine slots from the stack");
  RemoveDirectoryA(s);
  RemoveDirectoryA(t);
}
