// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "cli/command_line.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"

#ifdef _WIN32
// windows.h first: the other system headers need its definitions.
#include <windows.h>

#include <shellapi.h>

#include "text/utf8.h"
#endif

namespace tovalmere {
namespace {

TEST(SplitCommandLineTest, ReadsTheLineAsWindowsDoes) {
  const struct {
    std::string line;
    std::vector<std::string> texts;
    std::vector<bool> quoted;
  } kCases[] = {
      {"tool", {"tool"}, {false}},
      {"\"C:\\Program Files\\tool.exe\" a",
       {"C:\\Program Files\\tool.exe", "a"},
       {true, false}},
      {"tool  a\tb ", {"tool", "a", "b"}, {false, false, false}},
      {"tool \"a b\" c\"d e\"f", {"tool", "a b", "cd ef"}, {false, true, true}},
      {"tool \"\"", {"tool", ""}, {false, true}},
      {"tool a\\b \\\\server\\x",
       {"tool", "a\\b", "\\\\server\\x"},
       {false, false, false}},
      {"tool a\\\"b",
       {"tool", "a\"b"},
       {false, false}},  // 2n+1: a literal quote
      {"tool a\\\\\"b c\"",
       {"tool", "a\\b c"},
       {false, true}},  // 2n: n, then quoting
      {"tool \"a\"\"b\" c",
       {"tool", "a\"b c"},
       {false, true}},  // "" closes with a quote
      {"tool \"\"\"x\"\"\"", {"tool", "\"x\""}, {false, true}},
      {"tool \"unterminated *", {"tool", "unterminated *"}, {false, true}},
  };
  for (const auto& c : kCases) {
    const std::vector<CommandLineArg> args = SplitCommandLine(c.line);
    std::vector<std::string> texts;
    std::vector<bool> quoted;
    for (const CommandLineArg& a : args) {
      texts.push_back(a.text);
      quoted.push_back(a.quoted);
    }
    EXPECT_EQ(c.texts, texts) << c.line;
    EXPECT_EQ(c.quoted, quoted) << c.line;
#ifdef _WIN32
    // And as the system itself reads it.
    std::u16string units;
    ASSERT_TRUE(Utf8ToUtf16(c.line, &units));
    const std::wstring wide(units.begin(), units.end());
    int n = 0;
    LPWSTR* system = CommandLineToArgvW(wide.c_str(), &n);
    ASSERT_NE(nullptr, system);
    std::vector<std::string> system_texts;
    for (int i = 0; i < n; ++i) {
      const std::wstring w(system[i]);
      system_texts.push_back(Utf16ToUtf8(std::u16string(w.begin(), w.end())));
    }
    LocalFree(system);
    EXPECT_EQ(c.texts, system_texts) << c.line;
#endif
  }
}

TEST(ExpandWildcardsTest, ExpandsUnquotedFileArgumentsOnly) {
  const std::map<std::string, std::vector<std::string>> kDisk = {
      {"h\\1*", {"h\\10", "h\\11"}},
      {"h/?0", {"h/10"}},
      {"*", {"1", "2"}},
  };
  const MatchFiles match = [&kDisk](const std::string& pattern) {
    auto it = kDisk.find(pattern);
    return it == kDisk.end() ? std::vector<std::string>() : it->second;
  };
  const struct {
    std::string line;
    std::vector<std::string> args;
  } kCases[] = {
      {"tool check h\\1* h/?0", {"tool", "check", "h\\10", "h\\11", "h/10"}},
      {"* check *", {"*", "check", "1", "2"}},  // never the program
      {"tool check \"h\\1*\" h\\1\"*\"", {"tool", "check", "h\\1*", "h\\1*"}},
      {"tool check h\\2*", {"tool", "check", "h\\2*"}},  // no match: as typed
      // Options and their values are no files, though "*" matches some.
      {"tool add h\\1* --text * --from=* -x*",
       {"tool", "add", "h\\10", "h\\11", "--text", "*", "--from=*", "-x*"}},
      {"tool check --help *", {"tool", "check", "--help", "1", "2"}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.args, ExpandWildcards(SplitCommandLine(c.line), match))
        << c.line;
  }
}

}  // namespace
}  // namespace tovalmere
