// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `tovalmere export-html FOLDER OUT`: an account's history folder as a
// static HTML site in the folder OUT (html/html_sink.h).

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_HTML_COMMAND_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_HTML_COMMAND_H_

#include <cstdint>
#include <string>

#include "commands.h"

namespace tovalmere {

struct ExportHtmlOptions {
  std::string folder;  // UTF-8, as typed
  std::string out;
  int codepage = kAnsiCodePage;
  uint8_t state = kScrambleInitialState;
  bool one_contact = false;  // only the contact below
  int32_t contact = 0;
  size_t page_messages = 0;  // 0: the default
};

int RunExportHtml(FileSystem* fs, const ExportHtmlOptions& options, Console* console);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_HTML_COMMAND_H_
