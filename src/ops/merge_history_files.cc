// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/merge_history_files.h"

#include <memory>

#include "history/event_io.h"
#include "history/fit_event_time.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "history/working_file.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace {

// One input of the pass and the event it holds.
struct MergeInput {
  BufferedReader file;
  THistEvent event{};
  std::unique_ptr<THistText> text{new THistText};
  bool need_read = true;  // the held event is used up
  bool has_more = true;   // complete events remain
  bool holds = false;     // an event has been read
  int64_t held_start = -1;  // offset of the held event's Marker
  double last_fitted = 0;   // what the last fitting in this file gave
  FitCache fit_cache;       // so that a run of untimed events is read once
};

// Reads the input's next event and fits it if it is untimed. Returns false
// when the event is earlier than the one before it.
bool Advance(MergeInput* in) {
  const bool had_prev = in->holds;
  const double prev_time = in->event.Time;
  const int64_t prev_pos = in->holds ? in->held_start : -1;
  int64_t start = -1;
  int32_t got = ReadEvent(&in->file, &in->event, in->text.get(), &start);
  if (!IsCompleteRead(got, in->event)) {
    // Not an event: it ends this file's events, unfitted and unchecked.
    in->has_more = false;
    return true;
  }
  if (MsgTypeOf(in->event) == kMsgUntimed) {
    in->event.Time = FitEventTime(&in->file, prev_pos, in->event.Time, in->last_fitted,
                                  &in->fit_cache);
    in->last_fitted = in->event.Time;
    SetMsgType(&in->event, kMsgOrdinary);
  }
  in->holds = true;
  in->held_start = start;
  return !(had_prev && prev_time > in->event.Time);
}

// Gives a source event sent by the old owner the new owner's number, its
// text scrambled again for that key.
void ChangeOwner(const THistPairInfo& info, THistEvent* e, THistText* text) {
  if (!info.OwnersDiffer || e->SenderUin != info.OwnerUinA) return;
  size_t len = static_cast<size_t>(e->TextLen);
  UnscrambleText(text->Bytes, len, e->SenderUin);
  ScrambleText(text->Bytes, len, info.OwnerUinB);
  e->SenderUin = info.OwnerUinB;
}

}  // namespace

Status MergeHistoryFiles(FileSystem* fs, const std::string& source,
                         const std::string& target, THistPairInfo* info,
                         MergeResult* result) {
  info->AddedCount = 0;
  info->FilteredCount = 0;
  *result = MergeOk;

  MergeInput src, dst;
  Status s = BufferedReader::OpenExisting(fs, source, &src.file);
  if (s.ok()) s = BufferedReader::OpenExisting(fs, target, &dst.file);
  if (!s.ok()) return s;
  WorkingFile out(fs, target, ".tmp");
  s = out.Create();
  if (!s.ok()) return s;

  auto write_source = [&] {
    ChangeOwner(*info, &src.event, src.text.get());
    WriteEvent(out.file(), src.event, *src.text);
    ++info->AddedCount;
  };
  while (src.has_more || dst.has_more) {
    if (src.need_read && src.has_more && !Advance(&src)) {
      *result = SourceOutOfOrder;
      break;
    }
    if (dst.need_read && dst.has_more && !Advance(&dst)) {
      *result = TargetOutOfOrder;
      break;
    }
    if (src.has_more && dst.has_more) {
      if (src.event.Time > dst.event.Time) {
        WriteEvent(out.file(), dst.event, *dst.text);
        dst.need_read = true;
        src.need_read = false;
      } else if (src.event.Time == dst.event.Time) {
        // Same time: the target has it already. The target's event waits
        // for the next comparison.
        ++info->FilteredCount;
        src.need_read = true;
        dst.need_read = false;
      } else {
        // Earlier, or a time that is no number (NaN, from a damaged
        // record): equal to nothing, so no duplicate, and written.
        write_source();
        src.need_read = true;
        dst.need_read = false;
      }
    } else if (src.has_more) {
      write_source();
      src.need_read = true;
    } else if (dst.has_more) {
      WriteEvent(out.file(), dst.event, *dst.text);
      dst.need_read = true;
    }
  }

  // What was read must have been read without failure: a failed read looks
  // like the end of the file.
  s = src.file.Close();
  KeepFirstError(&s, dst.file.Close());
  if (!s.ok()) return s;
  if (*result != MergeOk) {
    out.Keep();
    return Status::OK();
  }
  return out.Commit();
}

}  // namespace tovalmere
