// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Whether the C++ library has threads: the MinGW build's win32 thread model
// has none (no std::thread, std::mutex), and the code that would use them
// runs on the calling thread alone there. Mutex is std::mutex where there
// are threads and does nothing where there are none.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_THREADS_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_THREADS_H_

#if defined(_GLIBCXX_HAS_GTHREADS) || !defined(__GLIBCXX__)
#define TOVALMERE_HAS_THREADS 1
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace tovalmere {

#ifdef TOVALMERE_HAS_THREADS
using Mutex = std::mutex;
using MutexLock = std::lock_guard<std::mutex>;
#else
struct Mutex {};
struct MutexLock {
  explicit MutexLock(Mutex&) {}
};
#endif

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_THREADS_H_
