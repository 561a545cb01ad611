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

// What a caller may ask beyond the export's conversion; the defaults
// convert as the export does.
struct JimmOptions {
  int codepage = kAnsiCodePage;  // kAnsiCodePage: the system's
  // The code page is chosen from the texts of every file: the system's
  // when it holds them all, else the first of kHistoryCodePages that does,
  // else the system's all the same. codepage is not used then.
  bool codepage_auto = false;
  // A missing record number does not end the reading: the next record
  // found is read on (ReadJimmEvents with past_gaps).
  bool read_past_gaps = false;
  // A file with a text the code page does not hold is not written.
  bool refuse_lossy = false;
  // Such texts are counted (refuse_lossy and codepage_auto count them too).
  bool count_lossy = false;
  // Dates in the other layouts Jimm wrote are read too (ReadJimmDate); a
  // file with a date text that is not understood is not written.
  bool read_all_dates = false;
  // A later file of a contact whose history an earlier one of the same
  // call made is merged into that history instead of replacing it.
  bool merge_same_contact = false;
};

// What became of one Jimm file.
struct JimmFileOutcome {
  enum Kind {
    kConverted,    // the history file contact_text was written
    kCannotWrite,  // it could not be; a file of that name is as it was
    kWrongFormat,  // no contact number text in the file (or a name of six
                   // characters or fewer), or it cannot be read
    // Only with the options that ask for them; nothing is written.
    kLossy,    // a text the code page does not hold (refuse_lossy)
    kBadDate,  // a date text that is not understood (read_all_dates)
  };
  std::string name;          // the Jimm file's name
  std::string contact_text;  // the contact number text its name ends with
  Kind kind = kWrongFormat;
  Status status;  // kCannotWrite: what failed
  // kConverted over an existing file: where its old content is kept.
  std::vector<Backup> backups;
  size_t events = 0;  // events read
  // Counted only where the options ask for them:
  size_t missing_numbers = 0;  // record numbers passed over (read_past_gaps)
  size_t past_gap = 0;         // events read behind the first of them
  // Texts and characters the code page does not hold (count_lossy,
  // refuse_lossy or codepage_auto), and for a file with such a text the
  // code pages that would hold every text of it (bits of
  // kHistoryCodePages).
  size_t lossy_texts = 0;
  size_t lossy_characters = 0;
  uint32_t holding = 0;
  size_t bad_dates = 0;  // date texts not understood (read_all_dates)
  std::string first_bad_date;
  // merge_same_contact: merged into the history an earlier file of the
  // contact made (its name), adding merged_added of its events; the
  // others were there already (the same time, sender and text).
  std::string merged_into;
  size_t merged_added = 0;
  size_t merged_duplicates = 0;
};

struct JimmResult {
  // The Jimm files found: 0 when the folder holds none (or cannot be
  // listed).
  size_t found = 0;
  std::vector<JimmFileOutcome> files;  // in listing order, as converted
  int codepage = 0;  // the code page the texts were written in
  // codepage_auto: the code pages that hold every text of every file.
  uint32_t holding = 0;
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

// The same with options.
Status ConvertJimmFolder(FileSystem* fs, int32_t owner_uin,
                         const std::string& folder, const JimmOptions& options,
                         JimmResult* result, JimmObserver* observer = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_JIMM_JIMM_TO_QUARN_H_
