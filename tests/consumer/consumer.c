/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * A program linked against the library the way a consumer links it: the
 * installed tree on Linux, an import library on Windows. Every export is
 * referenced, so each one must resolve under the name (and, on Windows, the
 * stdcall decoration) the header gives it; a few calls that touch no file
 * show it is the working library. */

#include <stdio.h>
#include <string.h>

#include "tovalmere.h"

int main(void) {
  static const char kMissing[] = "no-such-path";
  static const char kNoJimm[] = "Not found Jimm files\r\n";
  uint8_t missing[sizeof kMissing];
  char report[64];
  uint16_t report_len = 0;
  int failed = 0;

  SplicingJimm();

  if (AddMessage(NULL, 1, 5, 46000.5, "x", 0) != TOVALMERE_ADD_FAILED) {
    printf("AddMessage with no path did not give 97\n");
    failed = 1;
  }

  missing[0] = (uint8_t)(sizeof kMissing - 1);
  memcpy(missing + 1, kMissing, sizeof kMissing - 1);
  JimmToQuarn(1001, missing, report, sizeof report - 1, &report_len);
  if (report_len != strlen(kNoJimm) || strcmp(report, kNoJimm) != 0) {
    printf("JimmToQuarn on a missing folder reported %u bytes\n",
           (unsigned)report_len);
    failed = 1;
  }

  /* ReNum takes the same strings: a history file that is not there. */
  if (ReNum(missing, missing, missing, missing, 0, 0) !=
      TOVALMERE_RENUM_NO_FILE) {
    printf("ReNum on a missing file did not give 98\n");
    failed = 1;
  }

  /* Splicing stops before the report when the source folder is missing. */
  report_len = 0xBEEF;
  if (Splicing(missing, missing, missing, missing, 0, 0, report,
               sizeof report - 1,
               &report_len) != TOVALMERE_SPLICING_NO_SOURCE ||
      report_len != 0xBEEF) {
    printf(
        "Splicing from a missing folder did not give 12 and leave the "
        "report\n");
    failed = 1;
  }

  if (failed) return 1;
  printf("consumer: linked and called\n");
  return 0;
}
