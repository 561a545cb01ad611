/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * Linked by an MSVC-style linker (lld-link) against Tovalmere.lib, with no
 * C runtime: the process entry calls the exports, and the process exits
 * with what it returns (0 when they answered as they must). If an import
 * did not resolve, Windows refuses to start the program. */

#include <stddef.h>

#include "tovalmere.h"

int Start(void) {
  static const uint8_t kMissing[] = "\x0cno-such-path" /* 12 bytes */;
  char report[32];
  uint16_t report_len = 0;
  SplicingJimm();
  if (AddMessage(NULL, 1, 5, 46000.5, "x", 0) != TOVALMERE_ADD_FAILED) return 1;
  JimmToQuarn(1001, kMissing, report, sizeof report - 1, &report_len);
  if (report_len != 22) return 2; /* "Not found Jimm files\r\n" */
  if (ReNum(kMissing, kMissing, kMissing, kMissing, 0, 0) !=
      TOVALMERE_RENUM_NO_FILE) {
    return 3;
  }
  report_len = 0xBEEF;
  if (Splicing(kMissing, kMissing, kMissing, kMissing, 0, 0, report,
               sizeof report - 1,
               &report_len) != TOVALMERE_SPLICING_NO_SOURCE ||
      report_len != 0xBEEF) {
    return 4;
  }
  return 0;
}
