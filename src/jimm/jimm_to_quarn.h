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
#include <vector>

#include "codepage/codepage.h"
#include "history/replacement.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// What became of one Jimm file.
struct JimmFileOutcome {
  enum Kind {
    kConverted,    // the history file contact_text was written
    kCannotWrite,  // it could not be; a file of that name is as it was
    kWrongFormat,  // no contact number text in the file (or a name of six
                   // characters or fewer), or it cannot be read
  };
  std::string name;          // the Jimm file's name
  std::string contact_text;  // the contact number text its name ends with
  Kind kind = kWrongFormat;
  Status status;  // kCannotWrite: what failed
  // kConverted over an existing file: where its old content is kept.
  std::vector<Backup> backups;
};

struct JimmResult {
  // The Jimm files found: 0 when the folder holds none (or cannot be
  // listed).
  size_t found = 0;
  std::vector<JimmFileOutcome> files;  // in listing order, as converted
};

// Told after each Jimm file is done (for a tool's progress display).
class JimmObserver {
 public:
  virtual ~JimmObserver() = default;
  // done of total files.
  virtual void OnFile(const JimmFileOutcome& file, size_t done,
                      size_t total) = 0;
};

// Converts every Jimm file of folder (which ends with fs->Separator()).
// Events written by the owner get owner_uin as their sender, the others the
// contact's number. Texts are converted into codepage (kAnsiCodePage: the
// system's); a code page ConvertToCodePage refuses gives empty texts.
// result->files grows file by file, so that a caller still has the outcomes
// so far should the conversion throw (it allocates; nothing else can
// throw). The status is OK: a file's failure is its outcome. When fs is
// thread safe the next files are read and converted on up to three threads
// of its own; every write, commit, outcome and observer call still comes
// from the calling thread, in listing order.
Status ConvertJimmFolder(FileSystem* fs, int32_t owner_uin,
                         const std::string& folder, int codepage,
                         JimmResult* result, JimmObserver* observer = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_JIMM_JIMM_TO_QUARN_H_
