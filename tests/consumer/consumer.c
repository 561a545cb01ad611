/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * A program linked against the library the way a consumer links it: the
 * installed tree on Linux, an import library on Windows. Every export is
 * referenced, so each one must resolve under the name (and, on Windows, the
 * stdcall decoration) the header gives it. */

#include <stdio.h>

#include "tovalmere.h"

int main(void) {
  SplicingJimm();
  printf("consumer: linked and called\n");
  return 0;
}
