// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "cli/open_path.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include "text/utf8.h"
#else
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#endif

#include <string>
#include <vector>

#ifndef _WIN32
extern char** environ;
#endif

namespace tovalmere {

#ifdef _WIN32

bool OpenInSystem(const std::string& path, std::string* why) {
  std::u16string units;
  if (!Utf8ToUtf16(path, &units)) {
    *why = "the path is not UTF-8";
    return false;
  }
  std::wstring wide(units.begin(), units.end());
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  // Above 32: the shell took it.
  const INT_PTR done = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL));
  if (done > 32) return true;
  *why = "the system found nothing to open it with (ShellExecute: " +
         std::to_string(static_cast<long long>(done)) + ")";
  return false;
}

#else

bool OpenInSystem(const std::string& path, std::string* why) {
  // "--" would be taken as the file by xdg-open: a path that begins with
  // '-' is made relative instead.
  const std::string arg = !path.empty() && path[0] == '-' ? "./" + path : path;
  std::vector<char*> argv = {const_cast<char*>("xdg-open"),
                             const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = 0;
  const int rc =
      ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    *why = rc == ENOENT ? std::string("xdg-open is not installed (Debian's "
                                      "xdg-utils has it)")
                        : std::string("xdg-open could not be run: ") +
                              std::strerror(rc);
    return false;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *why = WIFEXITED(status)
             ? "xdg-open failed (exit status " +
                   std::to_string(WEXITSTATUS(status)) + ")"
             : std::string("xdg-open was ended by a signal");
  return false;
}

#endif

}  // namespace tovalmere
