// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "codepage/codepage.h"
#include "codepage/codepage_decode.h"
#include "utf8.h"
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>

namespace tovalmere {

#ifdef _WIN32

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  int n = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (wide == nullptr) {
    for (int i = 0; i < argc; ++i) args.push_back(SystemTextToUtf8(argv[i]));
    return args;
  }
  for (int i = 0; i < n; ++i) {
    const wchar_t* w = wide[i];
    std::u16string units;
    for (; *w != 0; ++w) units.push_back(static_cast<char16_t>(*w));
    args.push_back(Utf16ToUtf8(units));
  }
  ::LocalFree(wide);
  return args;
}

namespace {

UINT saved_output_cp = 0;

void RestoreConsole() { ::SetConsoleOutputCP(saved_output_cp); }

}  // namespace

void SetUpStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // The console keeps its code page after the tool ends: give it back.
  if (_isatty(_fileno(stdout)) || _isatty(_fileno(stderr))) {
    saved_output_cp = ::GetConsoleOutputCP();
    if (saved_output_cp != 0 && ::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsole);
  }
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::string NativePath(const std::string& utf8) {
  std::u16string units;
  std::string bytes;
  if (!Utf8ToUtf16(utf8, &units) ||
      !ConvertToCodePage(kAnsiCodePage, units.data(), units.size(), &bytes)) {
    bytes = utf8;
  }
  // The library splits paths at the backslash only (a contact's number is
  // read from the last part), so "C:/h/123" must reach it as "C:\h\123".
  for (char& c : bytes) {
    if (c == '/') c = '\\';
  }
  return bytes;
}

std::string SystemTextToUtf8(const std::string& bytes) {
  std::u16string units;
  if (!ConvertFromCodePage(kAnsiCodePage, bytes.data(), bytes.size(), &units)) return bytes;
  return Utf16ToUtf8(units);
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void SetUpStandardStreams() {}

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::string NativePath(const std::string& utf8) { return utf8; }

std::string SystemTextToUtf8(const std::string& bytes) { return bytes; }

#endif

}  // namespace tovalmere
