// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Converting a folder of Jimm history files into history files of our own
// format, in the same folder. The Jimm file "xxxxxxNNN" (any six characters,
// then the contact number text NNN) becomes the history file "NNN".

#ifndef TOVALMERE_JIMM_JIMM_TO_QUARN_H_
#define TOVALMERE_JIMM_JIMM_TO_QUARN_H_

#include <cstdint>
#include <string>

#include "codepage/codepage.h"
#include "platform/file_system.h"

namespace tovalmere {

// Converts every Jimm file of folder (which ends with fs->Separator()) and
// returns the report, each line ending in "\r\n":
//   "Not found Jimm files"                  when the folder has none, else
//   "Find files: N", then one line per Jimm file in listing order:
//   NAME " - convert in " CONTACT           history file CONTACT written
//   NAME " - cannot write " CONTACT         it could not be; a file of that
//                                           name is left as it was
//   "File " NAME " have wrong format"       no contact number text in the
//                                           file (or a name of six characters
//                                           or fewer), or it cannot be read
// Events written by the owner get owner_uin as their sender, the others the
// contact's number. Texts are converted into codepage (kAnsiCodePage: the
// system's); a code page ConvertToCodePage refuses gives empty texts.
// Told after each Jimm file is done (for a tool's progress display).
class JimmObserver {
 public:
  virtual ~JimmObserver() = default;
  // line is the file's report line without "\r\n"; done of total files.
  virtual void OnFile(const std::string& line, size_t done, size_t total) = 0;
};

std::string JimmToQuarn(FileSystem* fs, int32_t owner_uin, const std::string& folder,
                        int codepage = kAnsiCodePage);

// The same, building the report in *report line by line, so that a caller
// still has the lines made so far should the conversion throw (it allocates;
// nothing else can throw).
void ConvertJimmFolder(FileSystem* fs, int32_t owner_uin, const std::string& folder,
                       int codepage, std::string* report,
                       JimmObserver* observer = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_JIMM_JIMM_TO_QUARN_H_
