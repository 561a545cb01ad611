// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/history_files.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "history/event_io.h"
#include "history/hist_event.h"

namespace tovalmere {

// Tells histories from other files, working files by their suffix and the rest by their first four
// bytes. OpenHistoryForReading decodes those bytes and hands them to TreatedKind, which accepts
// the two known kinds at once and otherwise has HoldsCompleteRecord scan for a record. That scan
// moves the shared reader and can leave a failure in its status, so both need attention
// afterwards.
bool IsWorkingFileName(const std::string& name) {
  for (const char* suffix : {kWorkingSuffix, kRewriteSuffix}) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (name.size() >= n && name.compare(name.size() - n, n, suffix) == 0)
      return true;
  }
  return false;
}

bool HoldsCompleteRecord(BufferedReader* file) {
  file->Seek(0);
  THistEvent event;
  // On the heap, since the buffer takes 32769 bytes.
  std::unique_ptr<THistText> text(new THistText);
  const bool found = ReadEvent(file, &event, text.get()).complete();
  file->Seek(0);
  return found && file->status().ok();
}

int32_t TreatedKind(BufferedReader* file, int32_t first) {
  if (first == kKindOrdinary || first == kKindProtected) return first;
  return HoldsCompleteRecord(file) ? kKindOrdinary : first;
}

Status NotHistoryError(const std::string& path, int32_t kind, int64_t size) {
  if (size < 4) {
    return Status::Invalid(path, "not a history file (shorter than four bytes)")
        .AtStep(Status::Step::kCheck);
  }
  char buf[64];
  // Printed as a number, not in file order: bytes 01 02 03 04 give 0x04030201.
  std::snprintf(buf, sizeof buf, "not a history file (first four bytes 0x%08X)",
                static_cast<uint32_t>(kind));
  return Status::Invalid(path, buf).AtStep(Status::Step::kCheck);
}

Status OpenHistoryForReading(FileSystem* fs, const std::string& path,
                             std::unique_ptr<BufferedReader>* file,
                             int32_t* kind, int64_t* size) {
  file->reset();
  *kind = 0;
  *size = 0;
  std::unique_ptr<RawFile> raw;
  Status s = fs->OpenExisting(path, Access::kRead, Share::kReadWrite, &raw);
  if (!s.ok()) return s.AtStep(Status::Step::kOpen);
  std::unique_ptr<BufferedReader> opened(new BufferedReader(std::move(raw)));
  unsigned char head[4] = {};
  const size_t got = opened->Read(head, sizeof head);
  if (!opened->status().ok())
    return opened->status().AtStep(Status::Step::kRead);
  // Lowest byte first, so FD FF FF FF gives -3, kKindProtected. Each byte is widened to unsigned
  // before its shift, as a promoted int could overflow at << 24.
  if (got == sizeof head) {
    *kind = static_cast<int32_t>(static_cast<uint32_t>(head[0]) |
                                 static_cast<uint32_t>(head[1]) << 8 |
                                 static_cast<uint32_t>(head[2]) << 16 |
                                 static_cast<uint32_t>(head[3]) << 24);
  }
  *size = opened->Size();
  if (got == sizeof head) *kind = TreatedKind(opened.get(), *kind);
  // A read that failed during the scan looks like "no record" in *kind; only the status tells them
  // apart. *file is still null on this return, though *kind and *size are set.
  if (!opened->status().ok())
    return opened->status().AtStep(Status::Step::kRead);
  // For a known kind TreatedKind does not seek, and the position is still 4.
  opened->Seek(0);
  *file = std::move(opened);
  return Status::OK();
}

}  // namespace tovalmere
