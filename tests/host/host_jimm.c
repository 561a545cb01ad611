/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * JimmToQuarn (ordinal 2) as a host calls it: the golden Jimm folder is
 * converted in a temporary folder, in the system's code page (1252 under
 * cmake/wine-run), and the report and history files must be the very bytes
 * the unit tests expect of every build. */

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "host_checks.h"
#include "stack_call.h"
#include "testing/jimm_golden_test_data.h"

static char g_folder[MAX_PATH];

static int MakeFolder(void) {
  char temp[MAX_PATH];
  DWORD n = GetTempPathA(sizeof temp, temp);
  if (n == 0 || n >= sizeof temp) return 0;
  snprintf(g_folder, sizeof g_folder, "%stovalmere-host-jimm-%lu\\", temp,
           (unsigned long)GetCurrentProcessId());
  return CreateDirectoryA(g_folder, NULL) ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

static int WriteBytes(const char* name, const char* bytes, unsigned long size) {
  char path[MAX_PATH];
  HANDLE h;
  DWORD written = 0;
  BOOL ok;
  snprintf(path, sizeof path, "%s%s", g_folder, name);
  h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  ok = WriteFile(h, bytes, size, &written, NULL);
  CloseHandle(h);
  return ok && written == size;
}

/* True when the file holds exactly size bytes equal to bytes. */
static int HoldsBytes(const char* name, const char* bytes, unsigned long size) {
  char path[MAX_PATH];
  static char got[4096];
  HANDLE h;
  DWORD read = 0;
  BOOL ok;
  snprintf(path, sizeof path, "%s%s", g_folder, name);
  h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  ok = ReadFile(h, got, sizeof got, &read, NULL);
  CloseHandle(h);
  return ok && read == size && memcmp(got, bytes, size) == 0;
}

static void RemoveFolder(void) {
  char pattern[MAX_PATH], path[MAX_PATH];
  WIN32_FIND_DATAA entry;
  HANDLE find;
  snprintf(pattern, sizeof pattern, "%s*", g_folder);
  find = FindFirstFileA(pattern, &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (entry.cFileName[0] == '.') continue;
      snprintf(path, sizeof path, "%s%s", g_folder, entry.cFileName);
      DeleteFileA(path);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(g_folder);
}

/* Calls ordinal 2 with the folder as a length-prefixed string and returns
 * the stack pointer's offset after the call (0: five slots removed). */
static int32_t CallJimmToQuarn(const char* folder, size_t folder_len,
                               char* buffer, uint32_t capacity,
                               uint16_t* report_len) {
  unsigned char arg[256], copy[256];
  uint32_t slots[5];
  uint32_t eax = 0;
  int32_t moved;
  arg[0] = (unsigned char)folder_len;
  memcpy(arg + 1, folder, folder_len);
  memcpy(copy, arg, sizeof arg);
  slots[0] = (uint32_t)TOVALMERE_GOLDEN_OWNER;
  slots[1] = (uint32_t)(uintptr_t)arg;
  slots[2] = (uint32_t)(uintptr_t)buffer;
  slots[3] = capacity;
  slots[4] = (uint32_t)(uintptr_t)report_len;
  moved = StackCheckedCall((const void*)g_exports[2], slots, 5, &eax);
  Check(memcmp(arg, copy, sizeof arg) == 0,
        "JimmToQuarn leaves the caller's folder bytes alone");
  return moved;
}

void CheckJimmToQuarn(void) {
  const size_t report_size = sizeof kGoldenReport - 1;
  size_t folder_len;
  char buffer[512];
  uint16_t report_len = 0;
  size_t i;
  int files_ok = 1;

  if (!MakeFolder()) {
    Check(0, "JimmToQuarn: a temporary folder can be made");
    return;
  }
  folder_len = strlen(g_folder);
  for (i = 0; i < sizeof kGoldenJimmFiles / sizeof kGoldenJimmFiles[0]; ++i) {
    files_ok &= WriteBytes(kGoldenJimmFiles[i].name, kGoldenJimmFiles[i].bytes,
                           kGoldenJimmFiles[i].size);
  }
  Check(files_ok, "JimmToQuarn: the Jimm files can be written");

  /* Folder without its final backslash. */
  memset(buffer, 'x', sizeof buffer);
  Check(CallJimmToQuarn(g_folder, strlen(g_folder) - 1, buffer,
                        sizeof buffer - 1, &report_len) == 0,
        "JimmToQuarn removes its five stack slots");
  Check(report_len == report_size &&
            memcmp(buffer, kGoldenReport, report_size + 1) == 0,
        "JimmToQuarn gives the report every build gives");
  for (i = 0; i < sizeof kGoldenHistories / sizeof kGoldenHistories[0]; ++i) {
    char what[128];
    snprintf(what, sizeof what,
             "JimmToQuarn writes history %s byte for byte as every build",
             kGoldenHistories[i].name);
    Check(HoldsBytes(kGoldenHistories[i].name, kGoldenHistories[i].bytes,
                     kGoldenHistories[i].size),
          what);
  }

  /* Again, with the backslash, a null Buffer and then a short one. */
  report_len = 0;
  Check(CallJimmToQuarn(g_folder, folder_len, NULL, 100, &report_len) == 0 &&
            report_len == report_size,
        "JimmToQuarn with a null Buffer still sets ReportLen");
  memset(buffer, 'x', sizeof buffer);
  report_len = 0;
  Check(CallJimmToQuarn(g_folder, folder_len, buffer, 5, &report_len) == 0 &&
            report_len == report_size &&
            memcmp(buffer, kGoldenReport, 5) == 0 && buffer[5] == '\0' &&
            buffer[6] == 'x',
        "JimmToQuarn copies at most Capacity bytes and a zero byte");
  Check(HoldsBytes(kGoldenHistories[0].name, kGoldenHistories[0].bytes,
                   kGoldenHistories[0].size),
        "JimmToQuarn run again writes the same history");
  RemoveFolder();
}
