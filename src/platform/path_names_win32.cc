// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include <windows.h>

#include "platform/path_names.h"

namespace tovalmere {

namespace {

std::wstring ToWide(UINT codepage, DWORD flags, const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = ::MultiByteToWideChar(
      codepage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(codepage, flags, text.data(),
                        static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

std::string FromWide(UINT codepage, const wchar_t* wide, int length) {
  if (length == 0) return std::string();
  const int n = ::WideCharToMultiByte(codepage, 0, wide, length, nullptr, 0,
                                      nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string text(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(codepage, 0, wide, length, &text[0], n, nullptr,
                        nullptr);
  return text;
}

}  // namespace

std::wstring WidePath(const std::string& utf8) {
  return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
}

std::string PathFromWide(const wchar_t* wide) {
  return FromWide(CP_UTF8, wide, static_cast<int>(::wcslen(wide)));
}

// No flags: the conversions the ANSI file functions make themselves.
std::string PathFromHost(const std::string& text) {
  const std::wstring wide = ToWide(CP_ACP, 0, text);
  return FromWide(CP_UTF8, wide.data(), static_cast<int>(wide.size()));
}

std::string PathToHost(const std::string& text) {
  const std::wstring wide = ToWide(CP_UTF8, 0, text);
  return FromWide(CP_ACP, wide.data(), static_cast<int>(wide.size()));
}

}  // namespace tovalmere
