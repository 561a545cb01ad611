/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * The public header used from plain C against the shared library. */

#define _GNU_SOURCE /* mkdtemp */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/add_message_golden.h"
#include "testing/splicing_golden.h"
#include "tovalmere.h"

/* Calls the library's exports from plain C and compares their results, reports and files with
   golden data. The AddMessage and Splicing checks each build their own temporary folder, run the
   calls in it, and delete what they made, so later steps rely on the files left by earlier ones.
   Outcomes go through Check into these two counters, and a failure does not end the run. The
   counters decide the exit status that main returns. */
static int passed = 0, failed = 0;

/* Returns nothing to the caller, so a function that cannot go on after a failed check must return
   by itself, as CheckAddMessage does when mkdtemp fails. */
static void Check(int ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAILED: %s\n", what);
  }
}

/* Asks for a whole buffer rather than n bytes, so a file with extra bytes at its end gives a
   larger size and does not match. This holds only while n is below 65536. A file that cannot be
   opened does not match. */
static int FileIs(const char* path, const unsigned char* want, long n) {
  static unsigned char got[65536];
  FILE* f = fopen(path, "rb");
  long size;
  if (f == NULL) return 0;
  size = (long)fread(got, 1, sizeof got, f);
  fclose(f);
  return size == n && memcmp(got, want, (size_t)n) == 0;
}

static int FileIsHex(const char* path, const char* hex) {
  static unsigned char want[4096];
  return FileIs(path, want, (long)GoldenBytes(hex, want, sizeof want));
}

/* The export on Linux leaves the bytes the DLL leaves; it never reads a
 * text past the 32769 bytes it keeps. */
static void CheckAddMessage(void) {
  /* A writable array, because mkdtemp puts the real name over the X's in place. */
  char folder[] = "/tmp/tovalmere-c-api-XXXXXX";
  char path[64];
  unsigned char bytes[4096];
  size_t n, i;
  int ok = 1;
  long page = sysconf(_SC_PAGESIZE);
  size_t span;
  char* region;
  char* text;
  FILE* f;

  Check(AddMessage(NULL, 1, 5, 39512.5, "x", 0) == TOVALMERE_ADD_FAILED,
        "AddMessage: a null path gives 97");
  if (mkdtemp(folder) == NULL) {
    Check(0, "AddMessage: a temporary folder");
    return;
  }
  snprintf(path, sizeof path, "%s/%s", folder, GOLDEN_FILE_NAME);
  for (i = 0; i < (size_t)kGoldenCallCount; ++i) {
    const struct GoldenCall* c = &kGoldenCalls[i];
    /* The call stands on the right of &=, so it runs even after a mismatch; && would skip it and
       leave the file without its record for the later calls. */
    ok &= AddMessage(path, c->event_class, c->sender, c->time, c->text, 0) ==
          c->result;
    if (i == 0) {
      ok &= FileIsHex(path, kGoldenFirstHex);
      n = GoldenBytes(kGoldenAppendHex, bytes, sizeof bytes);
      f = fopen(path, "ab");
      /* The close must succeed before the next AddMessage, since buffered bytes may reach the file
         only then. */
      ok &= f != NULL && fwrite(bytes, 1, n, f) == n && fclose(f) == 0;
    }
  }
  Check(ok, "AddMessage: the golden calls give their results");
  Check(FileIsHex(path, kGoldenFinalHex),
        "AddMessage: the golden run leaves the expected bytes");
  remove(path);

  snprintf(path, sizeof path, "%s/5", folder);
  /* Rounds up to whole pages: with 4096-byte pages, 32769 bytes need 9 pages, 36864 bytes. The
     text then starts at offset 4095 and its last byte is the last readable one. */
  span = ((32769 + (size_t)page - 1) / (size_t)page) * (size_t)page;
  region = mmap(NULL, span + (size_t)page, PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED ||
      mprotect(region + span, (size_t)page, PROT_NONE) != 0) {
    Check(0, "AddMessage: a guard page after the text");
  } else {
    text = region + span - 32769;
    memset(text, 'q', 32769);
    Check(
        AddMessage(path, 1, 5, 39512.5, text, 0) == TOVALMERE_ADD_NEW_FILE,
        "AddMessage: a text without a zero byte in reach is cut, not overrun");
    f = fopen(path, "rb");
    if (f != NULL) fseek(f, 0, SEEK_END);
    /* 37 bytes of head and the kept text: 32806 in all. */
    Check(f != NULL && ftell(f) == 37 + 32769,
          "AddMessage: the text keeps its first 32769 bytes");
    if (f != NULL) fclose(f);
    remove(path);
    munmap(region, span + (size_t)page);
  }
  /* rmdir refuses a folder that is not empty, so success shows nothing was left; both histories
     must be removed first. */
  Check(rmdir(folder) == 0, "AddMessage leaves no working file behind");
}

/* The golden folder merge through the shared library: the same report and
 * bytes as the native unit test and the DLL under Wine. */
static void CheckSplicing(void) {
  char s[64] = "/tmp/tovalmere-c-api-XXXXXX";
  char t[64], path[128], report[512];
  unsigned char src[256], dst[256];
  unsigned char bytes[4096];
  uint16_t len = 0;
  size_t i;
  int same = 1;
  if (mkdtemp(s) == NULL) {
    Check(0, "Splicing: temporary folder");
    return;
  }
  /* Built before "/s" is appended to s, so that the two folders are siblings. */
  snprintf(t, sizeof t, "%s/t", s);
  mkdir(t, 0700);
  strcat(s, "/s");
  mkdir(s, 0700);
  for (i = 0;
       i < sizeof kSplicingGoldenBefore / sizeof kSplicingGoldenBefore[0];
       ++i) {
    const struct SplicingGoldenFile* g = &kSplicingGoldenBefore[i];
    size_t n = GoldenBytes(g->hex, bytes, sizeof bytes);
    FILE* f;
    snprintf(path, sizeof path, "%s/%s", g->folder == 's' ? s : t, g->name);
    f = fopen(path, "wb");
    if (f == NULL || fwrite(bytes, 1, n, f) != n || fclose(f) != 0) same = 0;
  }
  /* The path goes in as a length byte and then its characters, with no zero byte, so it can hold
     at most 255. */
  src[0] = (unsigned char)strlen(s);
  memcpy(src + 1, s, src[0]);
  dst[0] = (unsigned char)strlen(t);
  memcpy(dst + 1, t, dst[0]);
  /* Capacity leaves out the closing zero byte, so one byte of the buffer is held back for it. */
  Check(Splicing(src, dst, NULL, NULL, 0, 0, report, sizeof report - 1, &len) ==
            0,
        "Splicing: result 0");
  Check(strcmp(report, kSplicingGoldenReport) == 0 &&
            len == strlen(kSplicingGoldenReport),
        "Splicing: the golden report");
  for (i = 0; i < sizeof kSplicingGoldenAfter / sizeof kSplicingGoldenAfter[0];
       ++i) {
    const struct SplicingGoldenFile* g = &kSplicingGoldenAfter[i];
    unsigned char got[4096];
    size_t n = GoldenBytes(g->hex, bytes, sizeof bytes), m;
    FILE* f;
    snprintf(path, sizeof path, "%s/%s", g->folder == 's' ? s : t, g->name);
    f = fopen(path, "rb");
    m = f ? fread(got, 1, sizeof got, f) : 0;
    if (f) fclose(f);
    if (m != n || memcmp(got, bytes, n) != 0) same = 0;
    /* Empties the folders for the calls below and for rmdir at the end. */
    remove(path);
  }
  Check(same, "Splicing: the golden bytes in every file");
  {
    /* The folders are empty now: 14, and the report is the closing line
     * alone. The report triple: null Buffer, Capacity 0, a report longer
     * than Capacity. */
    char small[8];
    len = 0;
    Check(
        Splicing(src, dst, NULL, NULL, 0, 0, NULL, 100, &len) == 14 && len == 2,
        "Splicing: no history gives 14, and a null Buffer still gets ReportLen "
        "2");
    memset(small, '#', sizeof small);
    len = 0;
    Check(Splicing(src, dst, NULL, NULL, 0, 0, small, 0, &len) == 14 &&
              len == 2 && small[0] == '\0' && small[1] == '#',
          "Splicing: Capacity 0 gives a lone zero byte");
    memset(small, '#', sizeof small);
    /* One report byte, the zero byte, then a '#' that must be untouched. */
    Check(Splicing(src, dst, NULL, NULL, 0, 0, small, 1, &len) == 14 &&
              len == 2 && memcmp(small, "\r\0#", 3) == 0,
          "Splicing: a report longer than Capacity is cut, ReportLen is not");
  }
  rmdir(s);
  rmdir(t);
  /* Cuts the final "/s" to get the parent, which can go only after both subfolders. */
  s[strlen(s) - 2] = '\0';
  rmdir(s);
}

int main(void) {
  /* The typed pointer makes the compiler check the signature and the linker resolve the name. */
  void (*splicing_jimm)(void) = SplicingJimm;
  SplicingJimm();
  SplicingJimm();
  Check(splicing_jimm != 0, "SplicingJimm links with C linkage");
  CheckAddMessage();
  CheckSplicing();
  {
    const char* path = "/nonexistent-tovalmere-folder/123";
    uint8_t arg[256];
    arg[0] = (uint8_t)strlen(path);
    memcpy(arg + 1, path, strlen(path));
    Check(ReNum(arg, arg, NULL, NULL, 0, 0) == TOVALMERE_RENUM_NO_FILE,
          "ReNum links with C linkage and reports a missing file");
  }
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
