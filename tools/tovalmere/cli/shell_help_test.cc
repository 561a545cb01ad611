// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The completions and the manual page the tool writes, read by the shells
// and by man as they are installed for them.

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/test_util.h"
#include "testing/tool_runner.h"

namespace tovalmere {
namespace {

using test::Describe;
using test::Tool;
using test::ToolRun;

#ifndef _WIN32

// The script or page the tool writes, in a file of dir.
std::string Written(const test::TempDir& dir,
                    const std::vector<std::string>& args,
                    const std::string& name) {
  const ToolRun run = Tool(args);
  EXPECT_EQ(0, run.status) << Describe(args, run);
  EXPECT_EQ("", run.err);
  const std::string path = dir.File(name);
  test::WriteFile(path, run.out);
  return path;
}

TEST(ShellHelpTest, BashCompletesCommandsOptionsAndValues) {
  test::TempDir dir;
  const std::string script =
      Written(dir, {"completions", "bash"}, "tovalmere.bash");
  ToolRun run = test::RunProgram(
      "/bin/bash", {"--norc", "-c", "source '" + script +
                                        "' && complete -p tovalmere"});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ("complete -o bashdefault -o filenames -F _tovalmere tovalmere\n",
            run.out);
  EXPECT_EQ("", run.err);

  // What _tovalmere offers for the line so far, the last word being
  // completed.
  const struct {
    std::string line;
    std::string offered;  // by spaces
  } kCases[] = {
      {"tovalmere se", "search"},
      {"tovalmere s", "sort search stats"},
      {"tovalmere --v", "--version"},
      {"tovalmere search --co", "--contact --codepage"},
      {"tovalmere export a b --format ", "sqlite html json csv txt"},
      {"tovalmere stats a --format c", "csv"},
      {"tovalmere search --contact ", ""},
      {"tovalmere export a b --st", "--state"},
      {"tovalmere completions ", ""},  // hidden: no command of that name
  };
  for (const auto& c : kCases) {
    const std::string body =
        "source '" + script + "'; cd '" + dir.path() +
        "'; COMP_WORDS=(" + c.line + (c.line.back() == ' ' ? "''" : "") +
        "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tovalmere; "
        "echo \"${COMPREPLY[*]}\"";
    run = test::RunProgram("/bin/bash", {"--norc", "-c", body});
    EXPECT_EQ(0, run.status) << c.line << "\n" << run.err;
    EXPECT_EQ(c.offered + "\n", run.out) << c.line;
  }
}

TEST(ShellHelpTest, ZshAndFishReadTheirScripts) {
  test::TempDir dir;
  const struct {
    const char* shell;
    const char* program;
    std::vector<std::string> check;  // the file's path follows
  } kShells[] = {
      {"zsh", "/usr/bin/zsh", {"-n"}},
      {"fish", "/usr/bin/fish", {"--no-execute"}},
  };
  for (const auto& s : kShells) {
    if (!test::FileExists(s.program)) {
      ADD_FAILURE() << s.program << " is missing (scripts/setup-packages)";
      continue;
    }
    const std::string script =
        Written(dir, {"completions", s.shell}, std::string("c.") + s.shell);
    std::vector<std::string> args = s.check;
    args.push_back(script);
    const ToolRun run = test::RunProgram(s.program, args);
    EXPECT_EQ(0, run.status) << s.shell << "\n" << run.err;
    EXPECT_EQ("", run.err) << s.shell;
  }
  // fish takes every line: the options of a command complete in it.
  const std::string fish = dir.File("c.fish");
  const ToolRun run = test::RunProgram(
      "/usr/bin/fish",
      {"--no-config", "-c",
       "source " + fish + "; complete -C 'tovalmere export a b --for'"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(0u, run.out.find("--format\t")) << run.out;
}

TEST(ShellHelpTest, ManRendersThePageWithoutWarnings) {
  test::TempDir dir;
  const std::string page = Written(dir, {"man"}, "tovalmere.1");
  const ToolRun run = test::RunProgram(
      "/usr/bin/man", {"--warnings", "-E", "UTF-8", "-l", page},
      {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  // The text as read, whatever the spaces of justified lines.
  std::string text;
  for (char c : run.out) {
    if (c == ' ' && !text.empty() && text.back() == ' ') continue;
    text += c;
  }
  // Every command and its options are there, search's exit statuses too.
  for (const char* part :
       {"TOVALMERE(1)", "merge SOURCE TARGET", "search FOLDER QUERY",
        "--page-messages N", "--state N|auto", "search, as grep: 0",
        "1 nothing was found"}) {
    EXPECT_NE(std::string::npos, text.find(part)) << part << "\n" << text;
  }
  EXPECT_EQ(std::string::npos, text.find("completions")) << "hidden";
  // Written once for every machine: nothing of the one that built it.
  EXPECT_EQ(std::string::npos, text.find(", here ")) << text;
}

#endif  // !_WIN32

}  // namespace
}  // namespace tovalmere
