/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * A host program in plain C that loads the library at run time, the way
 * hosts of Tovalmere.dll do. It stores messages in the histories of two
 * accounts, merges the first account's folder into the second's and prints
 * the report.
 *
 *   host LIBRARY WORKFOLDER
 *
 * LIBRARY is the path of Tovalmere.dll or libtovalmere.so. WORKFOLDER must
 * not exist yet: the program makes it, with the two account folders "from"
 * and "into" in it.
 *
 * On Windows the exports are looked up by ordinal (AddMessage 3, Splicing 5),
 * which stays valid whatever the names; on Linux by name. */

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "tovalmere.h"

#ifdef _WIN32
#include <windows.h>
#define SEP "\\"
#else
#include <dlfcn.h>
#include <sys/stat.h>
#define SEP "/"
#endif

/* The exports as pointer types, spelled out from the header's prototypes. */
typedef uint8_t(TOVALMERE_CALL* AddMessageFn)(const char* history_path,
                                              uint32_t event_class,
                                              int32_t sender_uin, double time,
                                              const char* text,
                                              uint32_t unused);
typedef uint8_t(TOVALMERE_CALL* SplicingFn)(
    const uint8_t* source_folder, const uint8_t* target_folder,
    const uint8_t* unused3, const uint8_t* unused4, uint32_t unused5,
    uint32_t unused6, char* buffer, uint32_t capacity, uint16_t* report_len);

enum {
  kFirstOwner = 1001,  /* the account whose folder is merged */
  kSecondOwner = 2002, /* the account it is merged into */
  kContact = 4711,     /* a contact both accounts talked to */
  kOtherContact = 815, /* a contact only the first account has */
  kReportCapacity = 4096
};

static AddMessageFn add_message;
static SplicingFn splicing;

/* The library's handle and its two exports. Returns 0 on success. */
static int LoadLibraryExports(const char* path) {
#ifdef _WIN32
  HMODULE dll = LoadLibraryA(path);
  if (dll == NULL) {
    fprintf(stderr, "cannot load %s (error %lu)\n", path, GetLastError());
    return 1;
  }
  /* A FARPROC goes through the generic function pointer type to the one the
   * export has. */
  add_message =
      (AddMessageFn)(void (*)(void))GetProcAddress(dll, MAKEINTRESOURCEA(3));
  splicing =
      (SplicingFn)(void (*)(void))GetProcAddress(dll, MAKEINTRESOURCEA(5));
#else
  void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (lib == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return 1;
  }
  add_message = (AddMessageFn)dlsym(lib, "AddMessage");
  splicing = (SplicingFn)dlsym(lib, "Splicing");
#endif
  if (add_message == NULL || splicing == NULL) {
    fprintf(stderr, "%s lacks AddMessage or Splicing\n", path);
    return 1;
  }
  return 0;
}

static int MakeFolder(const char* path) {
#ifdef _WIN32
  if (CreateDirectoryA(path, NULL)) return 0;
#else
  if (mkdir(path, 0777) == 0) return 0;
#endif
  fprintf(stderr, "cannot make the folder %s (does it exist already?)\n", path);
  return 1;
}

/* Folder and file arguments of Splicing (and ReNum, JimmToQuarn) are
 * length-prefixed: one count byte, then at most 255 bytes, no zero byte. */
static int ToLengthPrefixed(const char* text, uint8_t out[256]) {
  size_t n = strlen(text);
  if (n > 255) {
    fprintf(stderr, "path longer than 255 bytes: %s\n", text);
    return 1;
  }
  out[0] = (uint8_t)n;
  memcpy(out + 1, text, n);
  return 0;
}

struct Message {
  const char* folder;
  int32_t contact;
  int32_t sender; /* the contact for an incoming message, the owner for an
                     outgoing one */
  double time;    /* OLE Automation date: days since 30 December 1899 */
  const char* text;
  uint8_t expected; /* TOVALMERE_ADD_NEW_FILE for a contact's first message */
};

static int AddOne(const char* work, const struct Message* m) {
  char path[512];
  uint8_t result;
  snprintf(path, sizeof path, "%s" SEP "%s" SEP "%ld", work, m->folder,
           (long)m->contact);
  /* EventClass 1, the last argument unused (but passed: stdcall takes it off
   * the stack). HistoryPath and Text are zero-terminated. */
  result = add_message(path, 1, m->sender, m->time, m->text, 0);
  printf("AddMessage %s: %u\n", path, (unsigned)result);
  if (result != m->expected) {
    fprintf(stderr, "AddMessage gave %u, expected %u\n", (unsigned)result,
            (unsigned)m->expected);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  static const struct Message kMessages[] = {
      {"from", kContact, kContact, 46000.50, "Are you there?",
       TOVALMERE_ADD_NEW_FILE},
      {"from", kContact, kFirstOwner, 46000.51, "Yes, on my old account.",
       TOVALMERE_ADD_OK},
      {"from", kOtherContact, kFirstOwner, 46001.25, "See you on Monday.",
       TOVALMERE_ADD_NEW_FILE},
      {"into", kContact, kSecondOwner, 46010.75, "This is my new account.",
       TOVALMERE_ADD_NEW_FILE},
  };
  const char* work;
  char from[512], into[512];
  uint8_t source[256], target[256], empty[1] = {0};
  char report[kReportCapacity + 1]; /* Capacity bytes and the closing zero */
  uint16_t report_len = 0;
  uint8_t result;
  size_t i;

  /* Does not build (incompatible pointer types) if a type above drifts from
   * the header's prototype; sizeof evaluates nothing, so nothing is linked. */
  (void)sizeof(add_message = AddMessage);
  (void)sizeof(splicing = Splicing);

  if (argc != 3) {
    fprintf(stderr, "usage: host LIBRARY WORKFOLDER\n");
    return 2;
  }
  work = argv[2];
  snprintf(from, sizeof from, "%s" SEP "from", work);
  snprintf(into, sizeof into, "%s" SEP "into", work);
  if (LoadLibraryExports(argv[1]) != 0) return 1;
  if (MakeFolder(work) != 0 || MakeFolder(from) != 0 || MakeFolder(into) != 0)
    return 1;

  for (i = 0; i < sizeof kMessages / sizeof kMessages[0]; ++i) {
    if (AddOne(work, &kMessages[i]) != 0) return 1;
  }

  /* The folders need no trailing separator: the library adds one. The two
   * unused strings are passed as empty strings. */
  if (ToLengthPrefixed(from, source) != 0 ||
      ToLengthPrefixed(into, target) != 0)
    return 1;
  result = splicing(source, target, empty, empty, 0, 0, report, kReportCapacity,
                    &report_len);
  printf("Splicing: %u\n", (unsigned)result);
  if (result != TOVALMERE_SPLICING_OK) return 1;
  /* report_len is the full length; the buffer holds at most Capacity bytes
   * of it, then a zero byte. */
  printf("report (%u bytes):\n%s", (unsigned)report_len, report);
  return report_len <= kReportCapacity ? 0 : 1;
}
