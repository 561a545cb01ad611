// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/probe.h"

#include "history/event_io.h"
#include "history/hist_event.h"
#include "history/history_files.h"
#include "platform/buffered_file.h"
#include "util/text.h"

namespace tovalmere {

Status ProbeHistoryFile(FileSystem* fs, const std::string& path, int32_t* kind,
                        int32_t* owner_uin) {
  *kind = 0;
  *owner_uin = 0;
  const int32_t contact = TextToInt(LastPathPart(path, fs->Separator()));
  BufferedReader file;
  Status s = BufferedReader::OpenExisting(fs, path, &file);
  if (!s.ok()) return s.AtStep(Status::Step::kOpen);
  int32_t first = 0;
  if (file.Read(&first, sizeof first) < sizeof first) {
    s = file.Close();
    return (s.ok() ? Status::Invalid(path, "shorter than four bytes") : s)
        .AtStep(Status::Step::kCheck);
  }
  // One damaged at its start is read as a history, but whose it is stays
  // unknown, as for a file that is none.
  *kind = TreatedKind(&file, first);
  // A protected history is never read beyond its kind.
  if (first == kKindOrdinary) {
    file.Seek(0);
    THistEvent e;
    // Records back to back, texts skipped: only a record read whole counts.
    while (ReadEventPlain(&file, &e, nullptr).complete()) {
      if (e.SenderUin != contact) {
        *owner_uin = e.SenderUin;
        break;
      }
    }
  }
  s = file.Close();
  if (!s.ok()) *owner_uin = 0;
  return s.AtStep(Status::Step::kRead);
}

Status ProbeHistoryPair(FileSystem* fs, const std::string& a,
                        const std::string& b, THistPairInfo* info) {
  Status s = ProbeHistoryFile(fs, a, &info->KindA, &info->OwnerUinA)
                 .OnSide(Status::Side::kSource);
  KeepFirstError(&s, ProbeHistoryFile(fs, b, &info->KindB, &info->OwnerUinB)
                         .OnSide(Status::Side::kTarget));
  info->OwnersDiffer = info->OwnerUinA != 0 && info->OwnerUinB != 0 &&
                       info->OwnerUinA != info->OwnerUinB;
  return s;
}

}  // namespace tovalmere
