// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The form paths take inside the library, and the way in and out of it.
// On Windows a path is UTF-8, so that every name a volume can hold can be
// named; the file layer hands it to the system's wide functions as UTF-16.
// Hosts speak the ANSI code page, and their paths are converted where they
// come in. On POSIX a path is the system's bytes, as they are.

#ifndef TOVALMERE_PLATFORM_PATH_NAMES_H_
#define TOVALMERE_PLATFORM_PATH_NAMES_H_

#include <string>

namespace tovalmere {

// A path or a text that holds file names (a report), from the form hosts
// use to the library's own, and back. On Windows: the ANSI code page to
// UTF-8, and UTF-8 to the ANSI code page, where a character the code page
// cannot hold becomes what the system's ANSI file functions make of it. On
// POSIX both give the bytes as they are.
std::string PathFromHost(const std::string& text);
std::string PathToHost(const std::string& text);

#ifdef _WIN32
// A path as the system's wide functions take it. A path that is not UTF-8
// names no file: it gives an empty name, which every function refuses.
std::wstring WidePath(const std::string& utf8);

// A name the system gave as UTF-16, as the library's path.
std::string PathFromWide(const wchar_t* wide);
#endif

}  // namespace tovalmere

#endif  // TOVALMERE_PLATFORM_PATH_NAMES_H_
