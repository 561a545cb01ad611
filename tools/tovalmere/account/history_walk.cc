// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/history_walk.h"

#include <deque>

#include "cli/command_util.h"
#include "history/event_reader.h"
#include "history/hist_event.h"
#include "history/history_files.h"
#include "platform/buffered_file.h"
#include "text/utf8_table.h"

namespace tovalmere {

// The reader tells of a left-out stretch before the event after it; the
// stretches wait here for their turn.
struct HistoryWalk::Rep final : public Reporter {
  std::unique_ptr<BufferedReader> owned;  // when the walk opened the file
  BufferedReader* file = nullptr;
  std::unique_ptr<EventReader> reader;
  std::deque<WalkPiece> pending;
  bool has_contact = false;
  int32_t contact = 0;
  WalkOptions options;
  Utf8Table utf8;
  std::string scratch;
  // With a window: whether the last message was in it, and the stretches
  // before the first message, waiting for it.
  enum class Last { kNone, kIn, kOut } last = Last::kNone;
  std::deque<WalkPiece> held;
  bool release_held = false;

  void LeftOutBytes(const LeftOut& stretch) override {
    WalkPiece p;
    p.offset = stretch.offset;
    p.length = stretch.length;
    if (stretch.kind != LeftOut::kCutShort) {
      p.kind = WalkPiece::Kind::kDamaged;
    } else {
      p.kind = WalkPiece::Kind::kCutShort;
      if (stretch.head != nullptr) {
        Fill(*stretch.head, stretch.head->Time, stretch.text,
             static_cast<size_t>(stretch.length) - kEventHeadSize, &p);
      }
    }
    pending.push_back(std::move(p));
  }

  // The fields of a fixed part and its text (n stored bytes, scrambled).
  void Fill(const THistEvent& e, double order_time, const char* text, size_t n,
            WalkPiece* out) {
    out->has_event = true;
    out->time = e.Time;
    out->msg_type = MsgTypeOf(e);
    out->untimed = out->msg_type == kMsgUntimed;
    out->order_time = order_time;
    out->direction_known = has_contact;
    out->incoming = has_contact && e.SenderUin == contact;
    out->sender = e.SenderUin;
    out->event_class = e.EventClass;
    out->text_length = e.TextLen;
    out->stored_bytes = static_cast<int32_t>(n);
    out->text.clear();
    // A message the window leaves out is dropped unread.
    if (!options.window.Holds(order_time)) return;
    switch (options.text) {
      case WalkOptions::Text::kNone:
        break;
      case WalkOptions::Text::kStored:
        out->text.assign(text, n);
        break;
      case WalkOptions::Text::kCodePage:
        out->text.assign(text, n);
        if (n > 0) UnscrambleText(&out->text[0], n, e.SenderUin, options.state);
        break;
      case WalkOptions::Text::kUtf8:
        scratch.assign(text, n);
        if (n > 0) UnscrambleText(&scratch[0], n, e.SenderUin, options.state);
        utf8.Append(scratch.data(), n, &out->text);
        break;
    }
  }
};

HistoryWalk::HistoryWalk(std::unique_ptr<Rep> rep) : rep_(std::move(rep)) {}
HistoryWalk::~HistoryWalk() = default;

// The reading set up over rep->file.
Status HistoryWalk::Start(std::unique_ptr<Rep> rep, bool has_contact,
                          int32_t contact, const WalkOptions& options,
                          std::unique_ptr<HistoryWalk>* walk) {
  if (options.text == WalkOptions::Text::kUtf8 &&
      !rep->utf8.Load(options.codepage)) {
    return Status::Invalid("code page " + std::to_string(options.codepage),
                           "not supported");
  }
  rep->has_contact = has_contact;
  rep->contact = contact;
  rep->options = options;
  EventReader::Options reading;
  reading.fit_untimed = true;
  reading.reporter = rep.get();
  rep->reader.reset(new EventReader(rep->file, reading));
  walk->reset(new HistoryWalk(std::move(rep)));
  return Status::OK();
}

Status HistoryWalk::Open(FileSystem* fs, const std::string& native_path,
                         bool has_contact, int32_t contact,
                         const WalkOptions& options, HistoryKind* kind,
                         std::string* why, std::unique_ptr<HistoryWalk>* walk) {
  walk->reset();
  why->clear();
  std::unique_ptr<Rep> rep(new Rep);
  int32_t first = 0;
  int64_t size = 0;
  Status s = OpenHistoryForReading(fs, native_path, &rep->owned, &first, &size);
  if (!s.ok()) return s;
  rep->file = rep->owned.get();
  *why = NotHistoryText(first, size);
  if (!why->empty()) {
    *kind = HistoryKind::kNotHistory;
    return Status::OK();
  }
  if (first == kKindProtected) {
    *kind = HistoryKind::kProtected;
    *why = "protected history: its content cannot be read";
    return Status::OK();
  }
  *kind = HistoryKind::kOrdinary;
  return Start(std::move(rep), has_contact, contact, options, walk);
}

Status HistoryWalk::Over(BufferedReader* file, bool has_contact,
                         int32_t contact, const WalkOptions& options,
                         std::unique_ptr<HistoryWalk>* walk) {
  walk->reset();
  std::unique_ptr<Rep> rep(new Rep);
  rep->file = file;
  return Start(std::move(rep), has_contact, contact, options, walk);
}

bool HistoryWalk::Next(WalkPiece* out) {
  Rep& r = *rep_;
  if (!r.options.window.active()) return NextInFile(out);
  using Last = Rep::Last;
  for (;;) {
    if (r.release_held && !r.held.empty()) {
      *out = std::move(r.held.front());
      r.held.pop_front();
      return true;
    }
    r.release_held = false;
    if (!NextInFile(out)) {
      // A history without a message keeps its stretches.
      if (r.last != Last::kNone || r.held.empty()) return false;
      r.last = Last::kIn;
      r.release_held = true;
      continue;
    }
    if (!out->has_event) {  // a damaged stretch has no time
      if (r.last == Last::kIn) return true;
      if (r.last == Last::kNone) r.held.push_back(std::move(*out));
      continue;
    }
    const bool in = r.options.window.Holds(out->order_time);
    if (r.last == Last::kNone && !r.held.empty()) {
      if (in) {
        r.held.push_back(std::move(*out));
        r.release_held = true;
      } else {
        r.held.clear();
      }
    }
    r.last = in ? Last::kIn : Last::kOut;
    if (in && !r.release_held) return true;
  }
}

bool HistoryWalk::NextInFile(WalkPiece* out) {
  Rep& r = *rep_;
  if (r.pending.empty()) {
    Event e;
    const bool event = r.reader->Next(&e);
    // A stretch the reader told of meanwhile comes first; most events come
    // with none, and go straight into *out, whose text keeps its buffer
    // from piece to piece.
    const bool behind = !r.pending.empty();
    if (!event && !behind) return false;
    if (event) {
      if (!behind) {
        WalkPiece fresh;
        fresh.text = std::move(out->text);
        *out = std::move(fresh);
      }
      WalkPiece& p = behind ? r.pending.emplace_back() : *out;
      p.kind = WalkPiece::Kind::kEvent;
      p.offset = e.offset;
      p.length = e.length();
      r.Fill(e.head, e.time, e.text->Bytes, static_cast<size_t>(e.head.TextLen),
             &p);
      if (!behind) return true;
    }
  }
  *out = std::move(r.pending.front());
  r.pending.pop_front();
  return true;
}

Status HistoryWalk::status() const { return rep_->file->status(); }
int64_t HistoryWalk::position() const { return rep_->file->Position(); }
int64_t HistoryWalk::size() const { return rep_->file->Size(); }

}  // namespace tovalmere
