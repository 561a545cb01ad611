/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * codepage-dump CP...: for each code page named, converts every UTF-16 unit
 * 0x0000..0xFFFF on its own with WideCharToMultiByte (no flags, no default
 * character) and prints "CP UNIT BYTE" in decimal, one line per unit.
 * scripts/gen-codepage-tables runs it under Wine and turns the output into
 * the tables the POSIX build converts with. It fails, saying why, for a code
 * page that is not installed or a unit that does not give exactly one byte:
 * those tables assume one byte per unit. */

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv) {
  int i;
  if (argc < 2) {
    fprintf(stderr, "usage: codepage-dump CODEPAGE...\n");
    return 2;
  }
  /* Plain "\n" line ends, whatever the console would do. */
  _setmode(_fileno(stdout), _O_BINARY);
  for (i = 1; i < argc; ++i) {
    UINT cp = (UINT)strtoul(argv[i], NULL, 10);
    unsigned unit;
    if (cp == 0 || !IsValidCodePage(cp)) {
      fprintf(stderr, "codepage-dump: code page %s is not available\n",
              argv[i]);
      return 1;
    }
    for (unit = 0; unit <= 0xFFFF; ++unit) {
      WCHAR wide = (WCHAR)unit;
      char buf[8];
      int len = WideCharToMultiByte(cp, 0, &wide, 1, buf, (int)sizeof(buf),
                                    NULL, NULL);
      if (len != 1) {
        fprintf(stderr,
                "codepage-dump: code page %u: U+%04X gave %d bytes "
                "(error %lu), not one\n",
                cp, unit, len, (unsigned long)GetLastError());
        return 1;
      }
      printf("%u %u %u\n", cp, unit, (unsigned)(unsigned char)buf[0]);
    }
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "codepage-dump: writing the output failed\n");
    return 1;
  }
  return 0;
}
