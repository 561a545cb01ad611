/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * codepage-decode-dump CP...: for each code page named, converts every byte
 * 0x00..0xFF on its own with MultiByteToWideChar (no flags) and prints
 * "CP BYTE UNIT" in decimal, one line per byte. scripts/gen-codepage-decode
 * runs it under Wine and turns the output into the tables the POSIX build
 * reads history texts with. It fails, saying why, for a code page that is
 * not installed or a byte that does not give exactly one unit. */

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv) {
  int i;
  if (argc < 2) {
    fprintf(stderr, "usage: codepage-decode-dump CODEPAGE...\n");
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  for (i = 1; i < argc; ++i) {
    UINT cp = (UINT)strtoul(argv[i], NULL, 10);
    unsigned byte;
    if (cp == 0 || !IsValidCodePage(cp)) {
      fprintf(stderr, "codepage-decode-dump: code page %s is not available\n",
              argv[i]);
      return 1;
    }
    for (byte = 0; byte <= 0xFF; ++byte) {
      char in = (char)byte;
      WCHAR out[4];
      int len = MultiByteToWideChar(cp, 0, &in, 1, out, 4);
      if (len != 1) {
        fprintf(stderr,
                "codepage-decode-dump: code page %u: byte 0x%02X gave %d "
                "units (error %lu), not one\n",
                cp, byte, len, (unsigned long)GetLastError());
        return 1;
      }
      printf("%u %u %u\n", cp, byte, (unsigned)out[0]);
    }
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "codepage-decode-dump: writing the output failed\n");
    return 1;
  }
  return 0;
}
