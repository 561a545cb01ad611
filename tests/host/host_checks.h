/* Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
 * Use of this source code is governed by a BSD-style license that can be
 * found in the LICENSE file.
 *
 * What the host checks of each export. Each operation's checks live in a
 * file of their own (host_<operation>.c) and are listed here. */

#ifndef TOVALMERE_TESTS_HOST_HOST_CHECKS_H_
#define TOVALMERE_TESTS_HOST_HOST_CHECKS_H_

#include <windows.h>

/* The exports by ordinal, 1 to 5; NULL where the DLL lacks one. */
extern FARPROC g_exports[6];

void Check(int ok, const char* what);

/* True for the ordinals the DLL must have. */
int ExportExpected(int ordinal);

/* The checks of each export (host_<operation>.c). */
void CheckJimmToQuarn(void);

/* Runs the checks of every export the DLL has. */
void RunExportChecks(void);

/* The checks of one export each (host_<operation>.c). */
void CheckAddMessage(void);
void CheckSplicing(void); /* host_splicing.c */

#endif
