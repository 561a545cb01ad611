/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * JimmToQuarn through the shared library, in a locale whose code page is
 * 1252: the golden Jimm folder must give the very report and history files
 * that the DLL gives under Wine and that the unit tests expect. */

#define _POSIX_C_SOURCE 200809L

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "testing/jimm_golden_test_data.h"
#include "tovalmere.h"

static int passed = 0, failed = 0;
static char folder[256];

static void Check(int ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAILED: %s\n", what);
  }
}

static void PathOf(const char* name, char* path, size_t size) {
  snprintf(path, size, "%s/%s", folder, name);
}

static int WriteBytes(const char* name, const char* bytes, unsigned long size) {
  char path[512];
  FILE* f;
  int ok;
  PathOf(name, path, sizeof path);
  f = fopen(path, "wb");
  if (f == NULL) return 0;
  ok = fwrite(bytes, 1, size, f) == size;
  return fclose(f) == 0 && ok;
}

static int HoldsBytes(const char* name, const char* bytes, unsigned long size) {
  char path[512];
  static char got[4096];
  size_t n;
  FILE* f;
  PathOf(name, path, sizeof path);
  f = fopen(path, "rb");
  if (f == NULL) return 0;
  n = fread(got, 1, sizeof got, f);
  fclose(f);
  return n == size && memcmp(got, bytes, size) == 0;
}

static void RemoveFolder(void) {
  DIR* dir = opendir(folder);
  struct dirent* entry;
  char path[512];
  if (dir != NULL) {
    while ((entry = readdir(dir)) != NULL) {
      if (entry->d_name[0] == '.') continue;
      PathOf(entry->d_name, path, sizeof path);
      unlink(path);
    }
    closedir(dir);
  }
  rmdir(folder);
}

int main(void) {
  const char* temp = getenv("TMPDIR");
  const size_t report_size = sizeof kGoldenReport - 1;
  unsigned char arg[256];
  char buffer[512];
  uint16_t report_len = 0;
  size_t i;
  snprintf(folder, sizeof folder, "%s/tovalmere-so-jimm-XXXXXX",
           temp != NULL && temp[0] != '\0' ? temp : "/tmp");
  if (mkdtemp(folder) == NULL) {
    printf("FAILED: cannot make a temporary folder\n");
    return 1;
  }
  for (i = 0; i < sizeof kGoldenJimmFiles / sizeof kGoldenJimmFiles[0]; ++i) {
    Check(WriteBytes(kGoldenJimmFiles[i].name, kGoldenJimmFiles[i].bytes,
                     kGoldenJimmFiles[i].size),
          "the Jimm files can be written");
  }
  /* The folder without its final separator. */
  arg[0] = (unsigned char)strlen(folder);
  memcpy(arg + 1, folder, arg[0]);
  JimmToQuarn(TOVALMERE_GOLDEN_OWNER, arg, buffer, sizeof buffer - 1,
              &report_len);
  Check(report_len == report_size &&
            memcmp(buffer, kGoldenReport, report_size + 1) == 0,
        "JimmToQuarn gives the report every build gives");
  for (i = 0; i < sizeof kGoldenHistories / sizeof kGoldenHistories[0]; ++i) {
    char what[128];
    snprintf(what, sizeof what,
             "JimmToQuarn writes history %s byte for byte as every build",
             kGoldenHistories[i].name);
    Check(HoldsBytes(kGoldenHistories[i].name, kGoldenHistories[i].bytes,
                     kGoldenHistories[i].size),
          what);
  }
  report_len = 0;
  JimmToQuarn(TOVALMERE_GOLDEN_OWNER, arg, NULL, 100, &report_len);
  Check(report_len == report_size,
        "JimmToQuarn with a null Buffer still sets ReportLen");
  RemoveFolder();
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
