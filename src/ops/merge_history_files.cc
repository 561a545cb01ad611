// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/merge_history_files.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "history/event_io.h"
#include "history/event_reader.h"
#include "history/hist_event.h"
#include "history/working_file.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace {

// One input of the pass and the event it holds.
struct MergeInput {
  MergeInput() : reader(&file, Options(&left_out)) {}

  static EventReader::Options Options(Reporter* reporter) {
    EventReader::Options options;
    options.fit_untimed = true;
    options.reporter = reporter;
    return options;
  }

  LeftOutCounter left_out;
  BufferedReader file;
  EventReader reader;
  Event event{};
  bool need_read = true;  // the held event is used up
  bool has_more = true;   // complete events remain
  bool holds = false;     // an event has been read
};

// Reads the input's next event, fitted if it is untimed. Returns false when
// the event is earlier than the one before it, or its time is no finite
// number: the rewrite then gives it one before the merge goes on, so that a
// NaN never stands among the merged events where no comparison can place it.
bool Advance(MergeInput* in) {
  const bool had_prev = in->holds;
  const double prev_time = in->event.time;
  if (!in->reader.Next(&in->event)) {
    // Not an event: it ends this file's events, unfitted and unchecked.
    in->has_more = false;
    return true;
  }
  if (in->event.fitted) {
    in->event.head.Time = in->event.time;
    SetMsgType(&in->event.head, kMsgOrdinary);
  }
  in->holds = true;
  return !(had_prev && prev_time > in->event.time) &&
         std::isfinite(in->event.time);
}

// A source event kept while the target's events of its Time are read: the
// reader's text buffer holds only the latest event.
struct HeldEvent {
  // Takes e, reusing the text's buffer of an event held before.
  void Hold(const Event& e) {
    head = e.head;
    text.assign(e.text->Bytes, TextLenInRange(e.head.TextLen)
                                   ? static_cast<size_t>(e.head.TextLen)
                                   : 0);
    matched = false;
  }

  bool SameMessage(const Event& e) const {
    return IdentityOf(head, text) ==
           IdentityOf(e.head, std::string_view(e.text->Bytes, text.size())) &&
           head.TextLen == e.head.TextLen;
  }

  void WriteTo(BufferedWriter* file) const {
    file->Append(&head, kEventHeadSize);
    if (!text.empty()) file->Append(text.data(), text.size());
  }

  THistEvent head{};
  std::string text;
  bool matched = false;
};

}  // namespace

Status MergeHistoryFiles(FileSystem* fs, const std::string& source,
                         const std::string& target, THistPairInfo* info,
                         MergeResult* result, std::vector<Backup>* backups) {
  return MergeHistoryFilesInto(nullptr, nullptr, fs, source, target, info,
                               result, backups);
}

Status MergeHistoryFilesInto(GroupCommit* batch, GroupCommit::Done done,
                             FileSystem* fs, const std::string& source,
                             const std::string& named_target,
                             THistPairInfo* info, MergeResult* result,
                             std::vector<Backup>* backups) {
  info->AddedCount = 0;
  info->FilteredCount = 0;
  *result = MergeOk;

  // A target kept under a link is changed where the link leads.
  std::string target;
  Status s = fs->Resolve(named_target, &target).OnSide(Status::Side::kTarget);
  if (!s.ok()) return s.AtStep(Status::Step::kOpen);
  MergeInput src, dst;
  FileIdentity read;
  s = fs->Identity(target, &read).OnSide(Status::Side::kTarget);
  if (!s.ok()) return s.AtStep(Status::Step::kCheck);
  s = BufferedReader::OpenExisting(fs, source, &src.file)
          .OnSide(Status::Side::kSource);
  if (s.ok()) {
    s = BufferedReader::OpenExisting(fs, target, &dst.file)
            .OnSide(Status::Side::kTarget);
  }
  if (!s.ok()) return s.AtStep(Status::Step::kOpen);
  auto working = std::make_unique<WorkingFile>(fs, target, kWorkingSuffix);
  WorkingFile& out = *working;
  s = out.Create();
  if (!s.ok()) return s;

  // A source event sent by the old owner gets the new owner's number, so
  // that it is compared and written as sent by the new owner.
  auto change_owner = [&] {
    if (info->OwnersDiffer && src.event.head.SenderUin == info->OwnerUinA) {
      ChangeSender(&src.event.head, src.event.text, info->OwnerUinB);
    }
  };
  auto write_target = [&] {
    WriteEvent(out.file(), dst.event.head, *dst.event.text);
  };
  // The source's events of one Time: the first `held_count`; the entries
  // stay from Time to Time, so that their buffers are made once.
  std::vector<HeldEvent> held;
  size_t held_count = 0;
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
      if (src.event.time > dst.event.time) {
        write_target();
        dst.need_read = true;
        src.need_read = false;
      } else if (src.event.time == dst.event.time) {
        // Both files hold events of this Time. The source's are read first
        // and held; the target's are written as read, each standing for one
        // held event that is the same message; the held events left over
        // are new and follow the target's.
        const double time = src.event.time;
        held_count = 0;
        while (src.has_more && src.event.time == time) {
          change_owner();
          if (held_count == held.size()) held.emplace_back();
          held[held_count++].Hold(src.event);
          if (!Advance(&src)) {
            *result = SourceOutOfOrder;
            break;
          }
        }
        if (*result != MergeOk) break;
        src.need_read = false;
        // Held events before this one are all matched: a copy of the source
        // matches in order, each in one step.
        size_t first_open = 0;
        while (dst.has_more && dst.event.time == time) {
          write_target();
          for (size_t i = first_open; i < held_count; ++i) {
            if (!held[i].matched && held[i].SameMessage(dst.event)) {
              held[i].matched = true;
              break;
            }
          }
          while (first_open < held_count && held[first_open].matched) {
            ++first_open;
          }
          if (!Advance(&dst)) {
            *result = TargetOutOfOrder;
            break;
          }
        }
        if (*result != MergeOk) break;
        dst.need_read = false;
        for (size_t i = 0; i < held_count; ++i) {
          const HeldEvent& h = held[i];
          if (h.matched) {
            ++info->FilteredCount;
          } else {
            h.WriteTo(out.file());
            ++info->AddedCount;
          }
        }
      } else {
        // Earlier: the target has nothing at this Time.
        change_owner();
        WriteEvent(out.file(), src.event.head, *src.event.text);
        ++info->AddedCount;
        src.need_read = true;
        dst.need_read = false;
      }
    } else if (src.has_more) {
      change_owner();
      WriteEvent(out.file(), src.event.head, *src.event.text);
      ++info->AddedCount;
      src.need_read = true;
    } else if (dst.has_more) {
      write_target();
      dst.need_read = true;
    }
  }

  // What was read must have been read without failure: a failed read looks
  // like the end of the file.
  s = src.file.Close().OnSide(Status::Side::kSource);
  KeepFirstError(&s, dst.file.Close().OnSide(Status::Side::kTarget));
  if (!s.ok()) return s.AtStep(Status::Step::kRead);
  if (*result != MergeOk) {
    out.Keep();
    return Status::OK();
  }
  ReplaceOptions replace;
  replace.check_identity = true;
  replace.identity = read;
  replace.keep_backup = dst.left_out.total() > 0;
  replace.why.reason = Backup::kLeftOut;
  replace.why.damaged_bytes = dst.left_out.damaged_bytes;
  replace.why.cut_short_bytes = dst.left_out.cut_short_bytes;
  if (batch == nullptr) return out.Commit(replace, backups);
  s = out.Finish();
  if (s.ok()) batch->Add(std::move(working), replace, std::move(done));
  return s;
}

}  // namespace tovalmere
