/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * A host that writes one account's histories while another host does the
 * same (tests/reliability/turn_taking_test.cc starts two, and a third that
 * merges): it loads the library as a host does (the DLL at run time on
 * Windows, the shared library on Linux) and calls its exports.
 *
 *   turn_host LIB add MODE FOLDER WRITER COUNT
 *     COUNT AddMessage calls; MODE "end" (times from the clock, as a host
 *     stores what arrives), "middle" (times inside the history's span) or
 *     "new" (call i goes to history 5000 + i, begun by either writer). The
 *     text of call i is "w<WRITER> <i>".
 *   turn_host LIB merge SOURCE FOLDER STOPFILE
 *     Splicing(SOURCE, FOLDER) again and again until STOPFILE exists.
 *
 * Exit status: the number of calls refused (AddMessage other than 0 and
 * 99, a Splicing report line with " - error"), at most 100; 101 when the
 * library cannot be loaded or the arguments are wrong. */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
typedef uint8_t(__stdcall* AddMessageFn)(const char*, uint32_t, int32_t, double,
                                         const char*, uint32_t);
typedef uint8_t(__stdcall* SplicingFn)(const uint8_t*, const uint8_t*,
                                       const uint8_t*, const uint8_t*, uint32_t,
                                       uint32_t, char*, uint32_t, uint16_t*);
#define SEP "\\"
#else
#include <sys/time.h>
#include <unistd.h>

#include "tovalmere.h"
typedef uint8_t (*AddMessageFn)(const char*, uint32_t, int32_t, double,
                                const char*, uint32_t);
typedef uint8_t (*SplicingFn)(const uint8_t*, const uint8_t*, const uint8_t*,
                              const uint8_t*, uint32_t, uint32_t, char*,
                              uint32_t, uint16_t*);
#define SEP "/"
#endif

enum { kContact = 4242, kOwner = 777 };

static AddMessageFn add_message;
static SplicingFn splicing;

static int Load(const char* lib) {
#if defined(_WIN32)
  HMODULE dll = LoadLibraryA(lib);
  if (dll == NULL) return 0;
  add_message = (AddMessageFn)(void*)GetProcAddress(dll, "AddMessage");
  splicing = (SplicingFn)(void*)GetProcAddress(dll, "Splicing");
#else
  (void)lib;
  add_message = AddMessage;
  splicing = Splicing;
#endif
  return add_message != NULL && splicing != NULL;
}

/* Now as an OLE Automation date. */
static double Now(void) {
#if defined(_WIN32)
  FILETIME ft;
  ULARGE_INTEGER t;
  GetSystemTimeAsFileTime(&ft);
  t.LowPart = ft.dwLowDateTime;
  t.HighPart = ft.dwHighDateTime;
  /* 100 ns steps since 1601; 1601-01-01 is day -109205 of the OLE count. */
  return -109205.0 + (double)t.QuadPart / 864000000000.0;
#else
  struct timeval tv;
  gettimeofday(&tv, NULL);
  return 25569.0 + ((double)tv.tv_sec + tv.tv_usec / 1e6) / 86400.0;
#endif
}

static int Exists(const char* path) {
  FILE* f = fopen(path, "rb");
  if (f == NULL) return 0;
  fclose(f);
  return 1;
}

static int Add(const char* mode, const char* folder, int writer, int count) {
  int i, refused = 0;
  unsigned seed = 12345u + (unsigned)writer * 7919u;
  for (i = 0; i < count; ++i) {
    char path[1024], text[64];
    double time;
    int contact = kContact;
    uint8_t r;
    snprintf(text, sizeof text, "w%d %d", writer, i);
    if (strcmp(mode, "new") == 0) {
      contact = 5000 + i;
      time = 40000.0 + i;
    } else if (strcmp(mode, "middle") == 0) {
      /* Inside the span 39000..39001 the history was given. */
      seed = seed * 1103515245u + 12345u;
      time = 39000.0 + (double)(seed >> 8) / 16777216.0;
    } else {
      time = Now();
    }
    snprintf(path, sizeof path, "%s" SEP "%d", folder, contact);
    r = add_message(path, 1, i % 2 ? kOwner : contact, time, text, 0);
    if (r != 0 && r != 99) {
      ++refused;
      fprintf(stderr, "turn_host: AddMessage %s gave %u\n", text, r);
    }
  }
  return refused;
}

static int Merge(const char* source, const char* folder, const char* stop) {
  static char report[65536];
  uint8_t src[256], dst[256];
  int refused = 0, runs = 0;
  src[0] = (uint8_t)strlen(source);
  memcpy(src + 1, source, src[0]);
  dst[0] = (uint8_t)strlen(folder);
  memcpy(dst + 1, folder, dst[0]);
  while (runs == 0 || !Exists(stop)) {
    uint16_t len = 0;
    uint8_t r =
        splicing(src, dst, src, src, 0, 0, report, sizeof report - 1, &len);
    ++runs;
    if (r != 0 || strstr(report, " - error") != NULL) {
      ++refused;
      fprintf(stderr, "turn_host: Splicing gave %u: %s\n", r, report);
    }
  }
  return refused;
}

int main(int argc, char** argv) {
  int refused;
  if (argc < 3 || !Load(argv[1])) {
    fprintf(stderr, "turn_host: cannot load the library\n");
    return 101;
  }
  if (strcmp(argv[2], "add") == 0 && argc == 7) {
    refused = Add(argv[3], argv[4], atoi(argv[5]), atoi(argv[6]));
  } else if (strcmp(argv[2], "merge") == 0 && argc == 6) {
    refused = Merge(argv[3], argv[4], argv[5]);
  } else {
    fprintf(stderr, "turn_host: wrong arguments\n");
    return 101;
  }
  return refused > 100 ? 100 : refused;
}
