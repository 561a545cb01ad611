/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * The public header used from plain C against the shared library. */

#include <stdio.h>
#include <string.h>

#include "tovalmere.h"

static int passed = 0, failed = 0;

static void Check(int ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAILED: %s\n", what);
  }
}

int main(void) {
  void (*splicing_jimm)(void) = SplicingJimm;
  SplicingJimm();
  SplicingJimm();
  Check(splicing_jimm != 0, "SplicingJimm links with C linkage");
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
