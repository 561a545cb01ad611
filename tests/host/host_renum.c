/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * ReNum (ordinal 4) called as a host calls it: six stack slots, on real
 * history files in a temporary folder. */

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "host_checks.h"
#include "stack_call.h"

/* Builds two small history files byte by byte, has ReNum merge the first into the second, and
   compares the files on disk with a hand-built expected image. The same call is then repeated with
   a first path that does not exist, which must fail and change nothing. Both calls go through
   StackCheckedCall, so the stack balance is checked along with the result. The second call relies
   on the merged file left by the first. */
#define kMaxBytes 512

typedef struct {
  unsigned char bytes[kMaxBytes];
  DWORD len;
} Bytes;

static void Put(Bytes* b, const void* src, DWORD n) {
  if (b->len + n <= kMaxBytes) memcpy(b->bytes + b->len, src, n);
  b->len += n;
}

static void Put32(Bytes* b, int32_t v) { Put(b, &v, 4); }

/* One record: the 37-byte fixed part and the stored text bytes. */
static void PutRecord(Bytes* b, int32_t sender, double time, const char* text) {
  /* The field widths 4+1+4+8+4+4+4+4+4 add up to the 37 fixed bytes; numbers go in with the
     machine's own byte order. */
  unsigned char event_class = 1;
  Put32(b, -1);
  Put(b, &event_class, 1);
  Put32(b, sender);
  Put(b, &time, 8);
  Put32(b, 12);
  Put32(b, 1);
  Put32(b, 4);
  Put32(b, 4);
  Put32(b, (int32_t)strlen(text));
  Put(b, text, (DWORD)strlen(text));
}

static int WriteBytes(const char* path, const Bytes* b) {
  DWORD written = 0;
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, NULL);
  BOOL ok;
  if (h == INVALID_HANDLE_VALUE) return 0;
  ok = WriteFile(h, b->bytes, b->len, &written, NULL);
  CloseHandle(h);
  return ok && written == b->len;
}

static int SameBytes(const char* path, const Bytes* want) {
  /* The extra byte exposes a file longer than the largest image: it reads back as 513 bytes, so
     the lengths differ. */
  unsigned char got[kMaxBytes + 1];
  DWORD read = 0;
  BOOL ok;
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  ok = ReadFile(h, got, sizeof got, &read, NULL);
  CloseHandle(h);
  return ok && read == want->len && memcmp(got, want->bytes, read) == 0;
}

/* A length-prefixed copy of path. */
static void Prefixed(unsigned char* dst, const char* path) {
  size_t n = strlen(path);
  /* One byte holds the length, so the caller must keep path within 255 bytes; no terminating zero
     is copied. */
  dst[0] = (unsigned char)n;
  memcpy(dst + 1, path, n);
}

static uint32_t CallReNum(const unsigned char* a, const unsigned char* b,
                          int32_t* moved) {
  uint32_t slots[6];
  uint32_t result = 0;
  /* Each slot is 32 bits wide, so the pointers survive the cast only in a 32-bit build. */
  slots[0] = (uint32_t)(uintptr_t)a;
  slots[1] = (uint32_t)(uintptr_t)b;
  slots[2] = 0;
  slots[3] = 0;
  slots[4] = 0xDEADBEEFu;
  slots[5] = 0x12345678u;
  *moved = StackCheckedCall((const void*)g_exports[4], slots, 6, &result);
  /* ReNum returns a single byte, and the upper bits of EAX carry no meaning. */
  return result & 0xFF;
}

void RunRenumChecks(void) {
  char temp[MAX_PATH], folder[MAX_PATH], path_a[MAX_PATH], path_b[MAX_PATH];
  char missing[MAX_PATH];
  unsigned char arg_a[256], arg_b[256], arg_missing[256];
  Bytes a = {{0}, 0}, b = {{0}, 0}, want = {{0}, 0};
  int32_t moved = -1;
  uint32_t r;

  if (g_exports[4] == NULL) return;
  if (GetTempPathA(sizeof temp, temp) == 0) {
    Check(0, "ReNum: a temporary folder");
    return;
  }
  /* GetTempPathA ends its result with a backslash, so none is added here. */
  snprintf(folder, sizeof folder, "%stovalmere-renum-%lu-%lu", temp,
           (unsigned long)GetCurrentProcessId(), (unsigned long)GetTickCount());
  if (!CreateDirectoryA(folder, NULL)) {
    Check(0, "ReNum: a temporary folder");
    return;
  }
  snprintf(path_a, sizeof path_a, "%s\\123", folder);
  snprintf(path_b, sizeof path_b, "%s\\456", folder);
  snprintf(missing, sizeof missing, "%s\\789", folder);
  /* The three file names are equally long, so testing one path covers them all. */
  if (strlen(path_b) > 255) {
    Check(0, "ReNum: temporary paths fit a length-prefixed string");
    RemoveDirectoryA(folder);
    return;
  }
  Prefixed(arg_a, path_a);
  Prefixed(arg_b, path_b);
  Prefixed(arg_missing, missing);

  /* The contact's event takes 456; the owner's own event (777) keeps its
   * number. Empty texts need no re-scrambling to predict. */
  PutRecord(&a, 123, 1.0, "");
  PutRecord(&a, 777, 2.0, "ab");
  PutRecord(&b, 456, 1.5, "cd");
  /* Expected order is by time, 1.0, 1.5, 2.0, across both inputs: 37 + 39 + 39 = 115 bytes. */
  PutRecord(&want, 456, 1.0, "");
  PutRecord(&want, 456, 1.5, "cd");
  PutRecord(&want, 777, 2.0, "ab");
  Check(WriteBytes(path_a, &a) && WriteBytes(path_b, &b),
        "ReNum: fixture files written");

  r = CallReNum(arg_a, arg_b, &moved);
  Check(r == 0, "ReNum merges FileA into FileB with result 0");
  Check(moved == 0, "ReNum removes its six arguments from the stack");
  Check(SameBytes(path_b, &want),
        "ReNum: FileB holds both histories under FileB's number");
  Check(SameBytes(path_a, &a), "ReNum: FileA is left as it was");

  /* FileB already holds the merged result, so want still describes it after this failing call. */
  r = CallReNum(arg_missing, arg_b, &moved);
  Check(r == 98, "ReNum with a missing FileA gives 98");
  Check(moved == 0,
        "ReNum removes its six arguments from the stack on failure too");
  Check(SameBytes(path_b, &want),
        "ReNum with a missing FileA leaves FileB alone");

  /* RemoveDirectoryA succeeds only on an empty folder, so both histories go first and any other
     leftover fails the check. */
  DeleteFileA(path_a);
  DeleteFileA(path_b);
  Check(RemoveDirectoryA(folder) != 0, "ReNum leaves no working file behind");
}
