// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Showing a file or folder to the person at the machine: the system's
// browser or file manager opens it (xdg-open on Linux, the shell's "open"
// on Windows). The path goes to the opener as one argument, never through
// a command shell.

#ifndef TOVALMERE_TOOLS_TOVALMERE_CLI_OPEN_PATH_H_
#define TOVALMERE_TOOLS_TOVALMERE_CLI_OPEN_PATH_H_

#include <string>

namespace tovalmere {

// Opens path (UTF-8, as typed). False, with why set for people, when there
// is no opener or it failed.
bool OpenInSystem(const std::string& path, std::string* why);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_CLI_OPEN_PATH_H_
