// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere jimm FOLDER --owner UIN`: the Jimm histories of a folder
// converted as the JimmToQuarn export converts them, with its report.

#include <CLI/CLI.hpp>
#include <memory>
#include <sstream>
#include <string>

#include "codepage/codepage.h"
#include "cli/command_util.h"
#include "commands/commands.h"
#include "cli/console.h"
#include "exports/outcomes.h"
#include "jimm/jimm_to_quarn.h"
#include "cli/options.h"
#include "account/progress_line.h"

namespace tovalmere {

namespace {

struct JimmOptions {
  std::string folder;
  int32_t owner = 0;
  int codepage = kAnsiCodePage;
};

// Files done of total on standard error, for a person watching.
class JimmProgress final : public JimmObserver {
 public:
  explicit JimmProgress(Console* console) : line_(console, "files") {}

  void OnFile(const JimmFileOutcome&, size_t done, size_t total) override {
    line_.Show(done, total);
  }

 private:
  ProgressLine line_;
};

int RunJimm(FileSystem* fs, const JimmOptions& o, Console* console) {
  if (!FolderExists(fs, o.folder)) {
    PrintError(console, o.folder, "no such folder");
    return kExitFailed;
  }
  JimmResult result;
  {
    JimmProgress progress(console);
    ConvertJimmFolder(fs, o.owner, NativeFolder(fs, o.folder), o.codepage,
                      &result, &progress);
  }

  // The report's lines, as people read them; anything but a converted file
  // is a failure of the whole.
  bool all_converted = true;
  bool any = false;
  if (result.found == 0) {
    *console->out << "Not found Jimm files\n";
  } else {
    *console->out << "Find files: " << result.found << '\n';
  }
  for (const JimmFileOutcome& file : result.files) {
    *console->out << JimmLine(file) << '\n';
    PrintBackups(console, file.backups);
    if (file.kind == JimmFileOutcome::kConverted) {
      any = true;
    } else {
      all_converted = false;
    }
  }
  return any && all_converted ? kExitOk : kExitFailed;
}

}  // namespace

CommandRun AddJimmCommand(CLI::App* command) {
  DescribeCommand(command, "convert a folder of Jimm histories",
                  "Converts the Jimm history files of FOLDER into history "
                  "files in the same "
                  "folder, with a report line per file.");
  auto o = std::make_shared<JimmOptions>();
  command->add_option("FOLDER", o->folder, "the folder of Jimm files")
      ->required();
  AddUinOption(command, "--owner", &o->owner,
               "the owner's number, the sender of outgoing messages")
      ->required();
  AddCodePageOption(command, &o->codepage);
  return RunWith(o, RunJimm);
}

}  // namespace tovalmere
