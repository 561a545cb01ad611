/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file. */

#include "host_checks.h"

void RunRenumChecks(void); /* host_renum.c */

int ExportExpected(int ordinal) { return ordinal >= 1 && ordinal <= 5; }

void RunExportChecks(void) {
  if (g_exports[2] != NULL) CheckJimmToQuarn();
  if (g_exports[3] != NULL) CheckAddMessage();
  RunRenumChecks();
  if (g_exports[5] != NULL) CheckSplicing();
}
