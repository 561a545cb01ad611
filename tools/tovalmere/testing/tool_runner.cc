// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/tool_runner.h"

#include <cstring>

#include "codepage/codepage.h"
#include "gtest/gtest.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace tovalmere {
namespace test {

namespace {

#ifdef _WIN32

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      &w[0], n);
  return w;
}

// Quotes one argument the way the C runtime's parser reads it back.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
    return arg;
  std::wstring q = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    q.push_back(c);
  }
  q.append(2 * backslashes, L'\\');
  q.push_back(L'"');
  return q;
}

ToolRun Spawn(const std::string& program, const std::vector<std::string>& args,
              const Environment&, const std::string& out_path,
              const std::string& err_path) {
  ToolRun run;
  std::wstring line = Quote(Wide(program));
  for (const std::string& a : args) line += L" " + Quote(Wide(a));
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  auto open_out = [&sa](const std::string& path) {
    return CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE out = open_out(out_path);
  HANDLE err = open_out(err_path);
  HANDLE in =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                  OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi = {};
  if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    run.status = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  return run;
}

#else

ToolRun Spawn(const std::string& program, const std::vector<std::string>& args,
              const Environment& env, const std::string& out_path,
              const std::string& err_path) {
  ToolRun run;
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // The environment as it is, with env's variables taken out and set anew.
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const auto& kv : env) {
      if (std::strncmp(*e, (kv.first + "=").c_str(), kv.first.size() + 1) == 0)
        replaced = true;
    }
    if (!replaced) vars.push_back(*e);
  }
  // The last setting of a variable counts.
  for (size_t i = 0; i < env.size(); ++i) {
    bool later = false;
    for (size_t k = i + 1; k < env.size(); ++k)
      later = later || env[k].first == env[i].first;
    if (!later && !env[i].second.empty())
      vars.push_back(env[i].first + "=" + env[i].second);
  }
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(&v[0]);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program << ": error " << rc;
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

#endif

}  // namespace

ToolRun RunProgram(const std::string& program,
                   const std::vector<std::string>& args,
                   const Environment& env) {
  TempDir io;
  ToolRun run = Spawn(program, args, env, io.File("stdout"), io.File("stderr"));
  run.out = ReadFile(io.File("stdout"));
  run.err = ReadFile(io.File("stderr"));
  return run;
}

ToolRun Tool(const std::vector<std::string>& args, const Environment& env) {
  // A locale of a language whose code page is 1252, as under Wine: what the
  // tool says must not depend on the machine's.
  Environment all = {{"LC_ALL", "en_US.UTF-8"}};
  all.insert(all.end(), env.begin(), env.end());
  return RunProgram(TOVALMERE_TOOL_PATH, args, all);
}

std::string Describe(const std::vector<std::string>& args, const ToolRun& run) {
  std::string s = "tovalmere";
  for (const std::string& a : args) s += " '" + a + "'";
  return s + "\nexit " + std::to_string(run.status) + "\nstdout:\n" + run.out +
         "stderr:\n" + run.err;
}

Record MakeRecord(const Message& m) {
  Record r;
  r.event_class = 1;
  r.sender = m.sender;
  r.time = m.time;
  r.msg_type = m.msg_type;
  EXPECT_TRUE(
      ConvertToCodePage(m.codepage, m.text.data(), m.text.size(), &r.text));
  if (!r.text.empty())
    ScrambleText(&r.text[0], r.text.size(), m.sender, m.state);
  return r;
}

std::string History(const std::vector<Message>& messages) {
  std::string bytes;
  for (const Message& m : messages) bytes += RecordBytes(MakeRecord(m));
  return bytes;
}

}  // namespace test
}  // namespace tovalmere
