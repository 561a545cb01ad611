/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * The host of scripts/compare-libraries: loads one libtovalmere.so and runs
 * a list of calls on the files below the current folder, printing every
 * result, so that two builds of the library can be run on copies of the same
 * files and their outputs compared line by line.
 *
 *   compare_host LIBRARY COMMANDS   runs COMMANDS ("-" for stdin)
 *   compare_host --golden           prints the commands that replay the
 *                                   golden fixtures of src/testing/
 *
 * One command per line, fields separated by one blank; PATH is relative to
 * the current folder and has no blanks, HEX is bytes in hex ("-" for none),
 * CAP a report capacity or "null" for no buffer:
 *
 *   mkdir PATH                       put PATH HEX          append PATH HEX
 *   add PATH CLASS SENDER TIME TEXT  (TIME: as strtod reads it, "%a" for
 *                                     exact bits; TEXT: HEX)
 *   renum PATH_A PATH_B              splicing SOURCE TARGET CAP
 *   jimm OWNER FOLDER CAP            splicingjimm
 *
 * The report buffer is filled with 0xAA before each call; the output shows
 * the bytes written up to the reported length, the bytes just after, and a
 * checksum of the whole buffer, so a byte written past its end shows too.
 * Lines starting with '#' are skipped. */

#include <dlfcn.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "testing/add_message_golden.h"
#include "testing/jimm_golden_test_data.h"
#include "testing/splicing_golden.h"
#include "tovalmere.h"

typedef void (*SplicingJimmFn)(void);
typedef void (*JimmToQuarnFn)(int32_t, const uint8_t*, char*, uint32_t,
                              uint16_t*);
typedef uint8_t (*AddMessageFn)(const char*, uint32_t, int32_t, double,
                                const char*, uint32_t);
typedef uint8_t (*ReNumFn)(const uint8_t*, const uint8_t*, const uint8_t*,
                           const uint8_t*, uint32_t, uint32_t);
typedef uint8_t (*SplicingFn)(const uint8_t*, const uint8_t*, const uint8_t*,
                              const uint8_t*, uint32_t, uint32_t, char*,
                              uint32_t, uint16_t*);

enum { kMaxBytes = 1 << 20, kGuard = 16, kMaxReport = 0x10000 };

static SplicingJimmFn splicing_jimm;
static JimmToQuarnFn jimm_to_quarn;
static AddMessageFn add_message;
static ReNumFn renum;
static SplicingFn splicing;

static unsigned char bytes[kMaxBytes];
static char report[kMaxReport + 1 + kGuard];

static void* Resolve(void* lib, const char* name) {
  void* f = dlsym(lib, name);
  if (f == NULL) {
    fprintf(stderr, "compare_host: the library lacks %s\n", name);
    exit(2);
  }
  return f;
}

static void Load(const char* path) {
  void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (lib == NULL) {
    fprintf(stderr, "compare_host: cannot load %s: %s\n", path, dlerror());
    exit(2);
  }
  /* POSIX lets a data pointer from dlsym become a function pointer. */
  *(void**)&splicing_jimm = Resolve(lib, "SplicingJimm");
  *(void**)&jimm_to_quarn = Resolve(lib, "JimmToQuarn");
  *(void**)&add_message = Resolve(lib, "AddMessage");
  *(void**)&renum = Resolve(lib, "ReNum");
  *(void**)&splicing = Resolve(lib, "Splicing");
}

static int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* HEX into bytes; returns the count, or -1 for a malformed field. */
static long FromHex(const char* hex) {
  long n = 0;
  if (strcmp(hex, "-") == 0) return 0;
  while (hex[0] != '\0') {
    int hi = HexDigit(hex[0]), lo = hex[1] ? HexDigit(hex[1]) : -1;
    if (hi < 0 || lo < 0 || n >= kMaxBytes) return -1;
    bytes[n++] = (unsigned char)(hi * 16 + lo);
    hex += 2;
  }
  return n;
}

/* A length-prefixed copy of text: count byte, then at most 255 bytes. */
static void Prefixed(const char* text, uint8_t out[256]) {
  size_t n = strlen(text);
  if (n > 255) n = 255;
  out[0] = (uint8_t)n;
  memcpy(out + 1, text, n);
}

static int WriteFile(const char* path, const char* hex, const char* mode) {
  long n = FromHex(hex);
  FILE* f;
  if (n < 0) return 0;
  f = fopen(path, mode);
  if (f == NULL) return 0;
  if (fwrite(bytes, 1, (size_t)n, f) != (size_t)n) {
    fclose(f);
    return 0;
  }
  return fclose(f) == 0;
}

/* Prepares the buffer for a call; returns the pointer to pass. */
static char* ReportBuffer(const char* cap, uint32_t* capacity) {
  memset(report, 0xAA, sizeof report);
  if (strcmp(cap, "null") == 0) {
    *capacity = 64; /* the library must not care: there is no buffer */
    return NULL;
  }
  *capacity = (uint32_t)strtoul(cap, NULL, 10);
  if (*capacity > kMaxReport) *capacity = kMaxReport;
  return report;
}

static void PrintReport(const char* buffer, uint32_t capacity, uint16_t len) {
  uint32_t shown = len < capacity ? len : capacity, i;
  uint32_t sum = 2166136261u;
  printf(" len %u", (unsigned)len);
  if (buffer == NULL) return;
  printf(" report \"");
  for (i = 0; i < shown; ++i) {
    unsigned char c = (unsigned char)buffer[i];
    if (c == '\\' || c == '"') {
      printf("\\%c", c);
    } else if (c >= 0x20 && c < 0x7F) {
      putchar(c);
    } else {
      printf("\\x%02X", c);
    }
  }
  printf("\" after");
  for (i = shown; i < shown + 4; ++i) printf(" %02X", (unsigned char)buffer[i]);
  for (i = 0; i < sizeof report; ++i)
    sum = (sum ^ (unsigned char)report[i]) * 16777619u;
  printf(" sum %08X", (unsigned)sum);
}

/* Runs one command line; returns 0 when it is malformed. */
static int Run(char* line) {
  char* f[8];
  int n = 0;
  char* p = line;
  while (n < 8 && (f[n] = strsep(&p, " ")) != NULL) ++n;
  if (n == 0 || p != NULL) return 0;
  if (strcmp(f[0], "mkdir") == 0 && n == 2) {
    return mkdir(f[1], 0777) == 0 || errno == EEXIST;
  }
  if (strcmp(f[0], "put") == 0 && n == 3) return WriteFile(f[1], f[2], "wb");
  if (strcmp(f[0], "append") == 0 && n == 3) return WriteFile(f[1], f[2], "ab");
  if (strcmp(f[0], "add") == 0 && n == 6) {
    double time = strtod(f[4], NULL);
    long len = FromHex(f[5]);
    if (len < 0 || memchr(bytes, 0, (size_t)len) != NULL) return 0;
    bytes[len] = 0;
    printf(" -> %u", add_message(f[1], (uint32_t)strtoul(f[2], NULL, 10),
                                 (int32_t)strtol(f[3], NULL, 10), time,
                                 (const char*)bytes, 0));
    return 1;
  }
  if (strcmp(f[0], "renum") == 0 && n == 3) {
    uint8_t a[256], b[256], empty[1] = {0};
    Prefixed(f[1], a);
    Prefixed(f[2], b);
    printf(" -> %u", renum(a, b, empty, empty, 0, 0));
    return 1;
  }
  if (strcmp(f[0], "splicing") == 0 && n == 4) {
    uint8_t s[256], t[256], empty[1] = {0};
    uint32_t capacity;
    uint16_t len = 0xBEEF;
    char* buffer = ReportBuffer(f[3], &capacity);
    uint8_t result;
    Prefixed(f[1], s);
    Prefixed(f[2], t);
    result = splicing(s, t, empty, empty, 0, 0, buffer, capacity, &len);
    printf(" -> %u", result);
    PrintReport(buffer, capacity, len);
    return 1;
  }
  if (strcmp(f[0], "jimm") == 0 && n == 4) {
    uint8_t folder[256];
    uint32_t capacity;
    uint16_t len = 0xBEEF;
    char* buffer = ReportBuffer(f[3], &capacity);
    Prefixed(f[2], folder);
    jimm_to_quarn((int32_t)strtol(f[1], NULL, 10), folder, buffer, capacity,
                  &len);
    printf(" ->");
    PrintReport(buffer, capacity, len);
    return 1;
  }
  if (strcmp(f[0], "splicingjimm") == 0 && n == 1) {
    splicing_jimm();
    return 1;
  }
  return 0;
}

static int RunAll(FILE* in) {
  static char line[2 * kMaxBytes + 4096];
  char echo[200];
  long number = 0;
  while (fgets(line, sizeof line, in) != NULL) {
    size_t len = strlen(line);
    ++number;
    if (len > 0 && line[len - 1] == '\n') line[--len] = '\0';
    if (len == 0 || line[0] == '#') continue;
    snprintf(echo, sizeof echo, "%s", line);
    if (strncmp(line, "put ", 4) == 0 || strncmp(line, "append ", 7) == 0 ||
        strncmp(line, "mkdir ", 6) == 0) {
      /* File set-up: only a failure is worth a line. */
      if (!Run(line)) {
        fprintf(stderr, "compare_host: line %ld failed: %.100s\n", number,
                echo);
        return 1;
      }
      continue;
    }
    printf("%ld %s", number, echo);
    if (!Run(line)) {
      printf("\n");
      fprintf(stderr, "compare_host: line %ld is not a command: %.100s\n",
              number, echo);
      return 1;
    }
    printf("\n");
    fflush(stdout);
  }
  return ferror(in) || ferror(stdout) ? 1 : 0;
}

static void PrintHex(const unsigned char* data, size_t n) {
  size_t i;
  if (n == 0) printf("-");
  for (i = 0; i < n; ++i) printf("%02X", data[i]);
}

static void PrintGoldenHex(const char* hex) {
  static unsigned char buf[4096];
  PrintHex(buf, GoldenBytes(hex, buf, sizeof buf));
}

/* The golden runs of the unit tests, each in its own folder, with reports
 * taken whole, cut short and not at all. */
static int PrintGolden(void) {
  static const char* const kCaps[] = {"65535", "40", "0", "null"};
  size_t i, c;
  printf("# golden fixtures\nmkdir golden\nmkdir golden/add\n");
  for (i = 0; i < kGoldenCallCount; ++i) {
    const struct GoldenCall* g = &kGoldenCalls[i];
    printf("add golden/add/%s %u %d ", GOLDEN_FILE_NAME,
           (unsigned)g->event_class, (int)g->sender);
    printf("%a ", g->time);
    PrintHex((const unsigned char*)g->text, strlen(g->text));
    printf("\n");
    if (i == 0) {
      printf("append golden/add/%s ", GOLDEN_FILE_NAME);
      PrintGoldenHex(kGoldenAppendHex);
      printf("\n");
    }
  }
  for (c = 0; c < sizeof kCaps / sizeof kCaps[0]; ++c) {
    printf(
        "mkdir golden/splice-%s\nmkdir golden/splice-%s/s\nmkdir "
        "golden/splice-%s/t\n",
        kCaps[c], kCaps[c], kCaps[c]);
    for (i = 0;
         i < sizeof kSplicingGoldenBefore / sizeof kSplicingGoldenBefore[0];
         ++i) {
      const struct SplicingGoldenFile* g = &kSplicingGoldenBefore[i];
      printf("put golden/splice-%s/%c/%s ", kCaps[c], g->folder, g->name);
      PrintGoldenHex(g->hex);
      printf("\n");
    }
    printf("splicing golden/splice-%s/s golden/splice-%s/t %s\n", kCaps[c],
           kCaps[c], kCaps[c]);
    printf("mkdir golden/jimm-%s\n", kCaps[c]);
    for (i = 0; i < sizeof kGoldenJimmFiles / sizeof kGoldenJimmFiles[0]; ++i) {
      const struct GoldenFile* g = &kGoldenJimmFiles[i];
      printf("put golden/jimm-%s/%s ", kCaps[c], g->name);
      PrintHex((const unsigned char*)g->bytes, g->size);
      printf("\n");
    }
    printf("jimm %d golden/jimm-%s %s\n", TOVALMERE_GOLDEN_OWNER, kCaps[c],
           kCaps[c]);
  }
  /* ReNum across the golden histories: one way, the other, and onto itself. */
  printf("mkdir golden/renum\n");
  for (i = 0;
       i < sizeof kSplicingGoldenBefore / sizeof kSplicingGoldenBefore[0];
       ++i) {
    const struct SplicingGoldenFile* g = &kSplicingGoldenBefore[i];
    printf("put golden/renum/%c%s ", g->folder, g->name);
    PrintGoldenHex(g->hex);
    printf("\n");
  }
  printf(
      "renum golden/renum/s7 golden/renum/t8\nrenum golden/renum/t1 "
      "golden/renum/s100\n"
      "renum golden/renum/s8 golden/renum/s8\nrenum golden/renum/t7 "
      "golden/renum/missing\n");
  printf("splicingjimm\n");
  return ferror(stdout) ? 1 : 0;
}

int main(int argc, char** argv) {
  FILE* in;
  int rc;
  if (argc == 2 && strcmp(argv[1], "--golden") == 0) return PrintGolden();
  if (argc != 3) {
    fprintf(stderr,
            "usage: compare_host LIBRARY COMMANDS | compare_host --golden\n");
    return 2;
  }
  Load(argv[1]);
  in = strcmp(argv[2], "-") == 0 ? stdin : fopen(argv[2], "r");
  if (in == NULL) {
    fprintf(stderr, "compare_host: cannot read %s\n", argv[2]);
    return 2;
  }
  rc = RunAll(in);
  if (in != stdin) fclose(in);
  return rc;
}
