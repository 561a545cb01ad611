/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * codepage-dump encode|decode CP...: what Windows makes of every character
 * of each code page named, one line per character, in decimal.
 *
 *   encode: every UTF-16 unit 0x0000..0xFFFF on its own through
 *           WideCharToMultiByte (no flags, no default character):
 *           "CP UNIT BYTE";
 *   decode: every byte 0x00..0xFF on its own through MultiByteToWideChar
 *           (no flags): "CP BYTE UNIT".
 *
 * scripts/gen-codepage-data runs it under Wine and turns the output into the
 * tables the POSIX build converts with. It fails, saying why, for a code page
 * that is not installed or a character that does not give exactly one byte
 * or one unit: the tables assume one for one. */

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static int Encode(UINT cp) {
  unsigned unit;
  for (unit = 0; unit <= 0xFFFF; ++unit) {
    WCHAR wide = (WCHAR)unit;
    char buf[8];
    int len =
        WideCharToMultiByte(cp, 0, &wide, 1, buf, (int)sizeof(buf), NULL, NULL);
    if (len != 1) {
      fprintf(stderr,
              "codepage-dump: code page %u: U+%04X gave %d bytes "
              "(error %lu), not one\n",
              cp, unit, len, (unsigned long)GetLastError());
      return 0;
    }
    printf("%u %u %u\n", cp, unit, (unsigned)(unsigned char)buf[0]);
  }
  return 1;
}

static int Decode(UINT cp) {
  unsigned byte;
  for (byte = 0; byte <= 0xFF; ++byte) {
    char in = (char)byte;
    WCHAR out[4];
    int len = MultiByteToWideChar(cp, 0, &in, 1, out, 4);
    if (len != 1) {
      fprintf(stderr,
              "codepage-dump: code page %u: byte 0x%02X gave %d "
              "units (error %lu), not one\n",
              cp, byte, len, (unsigned long)GetLastError());
      return 0;
    }
    printf("%u %u %u\n", cp, byte, (unsigned)out[0]);
  }
  return 1;
}

int main(int argc, char** argv) {
  int i;
  int (*dump)(UINT);
  if (argc < 3 ||
      (strcmp(argv[1], "encode") != 0 && strcmp(argv[1], "decode") != 0)) {
    fprintf(stderr, "usage: codepage-dump encode|decode CODEPAGE...\n");
    return 2;
  }
  dump = strcmp(argv[1], "encode") == 0 ? Encode : Decode;
  /* Plain "\n" line ends, whatever the console would do. */
  _setmode(_fileno(stdout), _O_BINARY);
  for (i = 2; i < argc; ++i) {
    UINT cp = (UINT)strtoul(argv[i], NULL, 10);
    if (cp == 0 || !IsValidCodePage(cp)) {
      fprintf(stderr, "codepage-dump: code page %s is not available\n",
              argv[i]);
      return 1;
    }
    if (!dump(cp)) return 1;
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "codepage-dump: writing the output failed\n");
    return 1;
  }
  return 0;
}
