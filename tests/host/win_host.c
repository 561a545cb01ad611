/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * A host program: loads the DLL named on the command line, resolves every
 * export by name and by ordinal, and calls each one with real arguments
 * through StackCheckedCall. Prints one line per check and
 * "N passed, N failed" at the end. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "host_checks.h"
#include "stack_call.h"

int g_passed = 0;
int g_failed = 0;

void Check(int ok, const char* what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    printf("FAILED: %s\n", what);
  }
}

static const char* const kExports[] = {"SplicingJimm", "JimmToQuarn",
                                       "AddMessage", "ReNum", "Splicing"};

FARPROC g_exports[6];

static void ResolveExports(HMODULE dll) {
  int ordinal;
  for (ordinal = 1; ordinal <= 5; ++ordinal) {
    FARPROC by_name = GetProcAddress(dll, kExports[ordinal - 1]);
    FARPROC by_ordinal = GetProcAddress(dll, MAKEINTRESOURCEA(ordinal));
    char what[128];
    if (by_name == NULL && by_ordinal == NULL && !ExportExpected(ordinal))
      continue;
    snprintf(what, sizeof what,
             "%s resolves by name and by ordinal %d to one address",
             kExports[ordinal - 1], ordinal);
    Check(by_name != NULL && by_name == by_ordinal, what);
    g_exports[ordinal] = by_ordinal;
  }
  /* No sixth export. */
  Check(GetProcAddress(dll, MAKEINTRESOURCEA(6)) == NULL,
        "no export beyond ordinal 5");
}

int main(int argc, char** argv) {
  HMODULE dll;
  uint32_t result = 0;
  if (argc < 2) {
    fprintf(stderr, "usage: win_host PATH\\Tovalmere.dll\n");
    return 2;
  }
  dll = LoadLibraryA(argv[1]);
  if (dll == NULL) {
    fprintf(stderr, "cannot load %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  ResolveExports(dll);

  if (g_exports[1] != NULL) {
    int i, moved = 0;
    for (i = 0; i < 3; ++i)
      moved |= StackCheckedCall((const void*)g_exports[1], NULL, 0, &result);
    Check(moved == 0,
          "SplicingJimm takes no argument and leaves the stack as it was");
  }
  RunExportChecks();

  FreeLibrary(dll);
  printf("%d passed, %d failed\n", g_passed, g_failed);
  return g_failed == 0 ? 0 : 1;
}
