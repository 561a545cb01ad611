// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "cli/console.h"

#ifdef _WIN32
// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>

#include "codepage/codepage.h"
#include "codepage/codepage_decode.h"
#include "cli/command_line.h"
#include "text/utf8.h"
#else
#include <poll.h>
#include <unistd.h>

#include <csignal>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tovalmere {

#ifdef _WIN32

namespace {

std::string WideToUtf8(const wchar_t* w) {
  std::u16string units;
  for (; *w != 0; ++w) units.push_back(static_cast<char16_t>(*w));
  return Utf16ToUtf8(units);
}

std::string AnsiToUtf8(const std::string& bytes) {
  std::u16string units;
  if (!ConvertFromCodePage(kAnsiCodePage, bytes.data(), bytes.size(), &units))
    return bytes;
  return Utf16ToUtf8(units);
}

// Names sort as NTFS lists them: ASCII letters as upper case.
bool NameBefore(const std::string& a, const std::string& b) {
  auto upper = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  };
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) {
      return static_cast<unsigned char>(upper(a[i])) <
             static_cast<unsigned char>(upper(b[i]));
    }
  }
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The entries a pattern matches, as FindFirstFileW reads the wildcards of
// its last part, "." and ".." left out.
std::vector<std::string> MatchFilesOnDisk(const std::string& pattern) {
  std::vector<std::string> names;
  const size_t cut = pattern.find_last_of("\\/:");
  const std::string folder =
      cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
  std::u16string units;
  if (folder.find_first_of("*?") != std::string::npos ||
      !Utf8ToUtf16(pattern, &units)) {
    return names;
  }
  const std::wstring wide(units.begin(), units.end());
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(wide.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = WideToUtf8(found.cFileName);
    if (name != "." && name != "..") names.push_back(folder + name);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  std::sort(names.begin(), names.end(), NameBefore);
  return names;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  int n = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (wide == nullptr) {
    for (int i = 0; i < argc; ++i) args.push_back(AnsiToUtf8(argv[i]));
    return args;
  }
  for (int i = 0; i < n; ++i) args.push_back(WideToUtf8(wide[i]));
  ::LocalFree(wide);

  // The split is done again to learn which arguments were quoted. Should
  // it read the line otherwise than Windows did, nothing is expanded.
  const std::vector<CommandLineArg> split =
      SplitCommandLine(WideToUtf8(::GetCommandLineW()));
  if (split.size() != args.size()) return args;
  for (size_t i = 0; i < args.size(); ++i) {
    if (split[i].text != args[i]) return args;
  }
  return ExpandWildcards(split, MatchFilesOnDisk);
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
    if (saved_output_cp != 0 && ::SetConsoleOutputCP(CP_UTF8))
      std::atexit(RestoreConsole);
  }
}

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool StdoutTakesColour() {
  if (_isatty(_fileno(stdout)) == 0 || std::getenv("NO_COLOR") != nullptr)
    return false;
  // Windows 10's console reads escape sequences once asked to.
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return ::GetConsoleMode(out, &mode) && ::SetConsoleMode(out, mode | 0x0004);
}

bool StdoutReaderGone() {
  static bool gone = false;
  // First: the error of the write that failed (the C runtime's errno does
  // not tell a closed pipe on every system).
  const DWORD last = ::GetLastError();
  auto closed = [](DWORD e) {
    return e == ERROR_NO_DATA || e == ERROR_BROKEN_PIPE ||
           e == ERROR_PIPE_NOT_CONNECTED;
  };
  if (gone) return true;
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == INVALID_HANDLE_VALUE || ::GetFileType(out) != FILE_TYPE_PIPE)
    return false;
  DWORD written = 0;
  gone = errno == EPIPE || closed(last) ||
         (!::WriteFile(out, "", 0, &written, nullptr) &&
          closed(::GetLastError()));
  return gone;
}

std::string NativePath(const std::string& utf8) {
  // The library splits paths at the backslash only (a contact's number is
  // read from the last part), so "C:/h/123" must reach it as "C:\h\123".
  std::string path = utf8;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void SetUpStandardStreams() {
  // A reader that goes away (a closed pipe) makes writes fail instead of
  // ending the tool in the middle of a change; main tells it from a full
  // disk and ends quietly.
  std::signal(SIGPIPE, SIG_IGN);
}

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool StdoutTakesColour() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr &&
         !(term != nullptr && std::string(term) == "dumb");
}

bool StdoutReaderGone() {
  if (errno == EPIPE) return true;
  // The writing end of a pipe without a reader polls as an error.
  pollfd p{STDOUT_FILENO, POLLOUT, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

std::string NativePath(const std::string& utf8) { return utf8; }

#endif

}  // namespace tovalmere
