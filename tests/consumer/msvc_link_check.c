/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * Linked by an MSVC-style linker (lld-link) against Tovalmere.lib, with no
 * C runtime: the process entry calls the exports, and the process exits
 * with what it returns. If an import did not resolve, Windows refuses to
 * start the program. */

#include "tovalmere.h"

int Start(void) {
  SplicingJimm();
  return 0;
}
