// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The C exports (this file: SplicingJimm and unloading; each other export
// has a file of its own). Each one only takes its arguments over, calls the
// operation on the platform's file system and turns the outcome into its
// result code and report. Nothing may escape as an exception: every body
// runs inside a catch-all (an allocation failure is the only thing the core
// can throw).

#include "ops/hist_file_list.h"
#include "tovalmere.h"

#ifdef _WIN32
#include <windows.h>
#endif

extern "C" {

TOVALMERE_EXPORT void TOVALMERE_CALL SplicingJimm(void) {}

}  // extern "C"

#ifdef _WIN32
// The folder list goes when the host unloads the library (not when the
// process ends: then Windows takes everything back anyway).
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    tovalmere::ReleaseHistFileList();
  }
  return TRUE;
}
#else
__attribute__((destructor)) static void ReleaseAtUnload() {
  tovalmere::ReleaseHistFileList();
}
#endif
