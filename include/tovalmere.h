/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * Tovalmere: the library that keeps an instant-messaging client's history
 * files. Hosts load Tovalmere.dll (32-bit Windows) or libtovalmere.so and
 * call these five functions.
 *
 * Calling contract:
 *  - On Windows every function is stdcall (WINAPI): the library removes its
 *    arguments from the stack. Exports are undecorated, with ordinals
 *    1 SplicingJimm, 2 JimmToQuarn, 3 AddMessage, 4 ReNum, 5 Splicing.
 *  - A length-prefixed string is the address of one count byte (0-255)
 *    followed by that many bytes. The library copies it before anything
 *    else and never writes the caller's bytes. Folder arguments get a
 *    trailing separator ('\' on Windows, '/' on POSIX) if they lack one.
 *  - The report triple (Buffer, Capacity, ReportLen): ReportLen always
 *    receives the report's full length (its low 16 bits). If Buffer is not
 *    NULL it receives at most Capacity bytes of the report and a zero byte
 *    after them, so it must hold Capacity + 1 bytes.
 *  - Paths and texts are bytes in the system's ANSI code page.
 *  - Calls must not overlap: the library keeps the folder merge's file list
 *    between calls and takes no locks.
 */

#ifndef TOVALMERE_H_
#define TOVALMERE_H_

#include <stdint.h>

#if defined(_WIN32)
#define TOVALMERE_CALL __stdcall
#else
#define TOVALMERE_CALL
#endif

#if defined(_WIN32)
#define TOVALMERE_EXPORT /* exported by the .def file, with ordinals */
#elif defined(TOVALMERE_BUILDING_LIBRARY)
#define TOVALMERE_EXPORT __attribute__((visibility("default")))
#else
#define TOVALMERE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* AddMessage results. */
#define TOVALMERE_ADD_OK                                                \
  0                             /* stored in time order (or a protected \
                                   history left as it was) */
#define TOVALMERE_ADD_FAILED 97 /* nothing could be stored; file unchanged */
#define TOVALMERE_ADD_NOT_HISTORY                                       \
  98                              /* exists but cannot be opened, or is \
                                    not a history file; file unchanged */
#define TOVALMERE_ADD_NEW_FILE 99 /* no such file: begun with this message */

/* Splicing results. */
#define TOVALMERE_SPLICING_OK 0
#define TOVALMERE_SPLICING_NO_SOURCE 12  /* source folder cannot be listed */
#define TOVALMERE_SPLICING_NO_TARGET 13  /* target folder cannot be listed */
#define TOVALMERE_SPLICING_NO_HISTORY 14 /* no history file in the source */

/* ReNum results. */
#define TOVALMERE_RENUM_OK 0
#define TOVALMERE_RENUM_OUT_OF_ORDER 96 /* order could not be restored */
#define TOVALMERE_RENUM_NOT_WRITTEN \
  97 /* the merged file could not be written */
#define TOVALMERE_RENUM_NO_FILE          \
  98 /* a file is missing, unreadable or \
        shorter than four bytes */

/* Ordinal 1. Does nothing. */
TOVALMERE_EXPORT void TOVALMERE_CALL SplicingJimm(void);

/* Ordinal 2. Converts the Jimm history files in JimmFolder into history
 * files in the same folder; one report line per file. */
TOVALMERE_EXPORT void TOVALMERE_CALL JimmToQuarn(int32_t OwnerUin,
                                                 const uint8_t* JimmFolder,
                                                 char* Buffer,
                                                 uint32_t Capacity,
                                                 uint16_t* ReportLen);

/* Ordinal 3. Inserts one message in time order into the history file at
 * HistoryPath (zero-terminated), creating the file if it does not exist.
 * Time is an OLE Automation date. Text is zero-terminated. */
TOVALMERE_EXPORT uint8_t TOVALMERE_CALL
AddMessage(const char* HistoryPath, uint32_t EventClass, int32_t SenderUin,
           double Time, const char* Text, uint32_t Unused);

/* Ordinal 4. Folds the history file FileA into FileB, giving FileA's
 * contact events the number of FileB's name. */
TOVALMERE_EXPORT uint8_t TOVALMERE_CALL
ReNum(const uint8_t* FileA, const uint8_t* FileB, const uint8_t* Unused3,
      const uint8_t* Unused4, uint32_t Unused5, uint32_t Unused6);

/* Ordinal 5. Merges the history folder SourceFolder into TargetFolder; one
 * report line per contact and a closing empty line. */
TOVALMERE_EXPORT uint8_t TOVALMERE_CALL Splicing(
    const uint8_t* SourceFolder, const uint8_t* TargetFolder,
    const uint8_t* Unused3, const uint8_t* Unused4, uint32_t Unused5,
    uint32_t Unused6, char* Buffer, uint32_t Capacity, uint16_t* ReportLen);

#ifdef __cplusplus
}
#endif

#endif /* TOVALMERE_H_ */
