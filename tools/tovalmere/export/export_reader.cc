// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/export_reader.h"

#include <algorithm>
#include <memory>

#include "history/file_util.h"
#include "history/hist_event.h"
#include "history/history_reader.h"
#include "history_text.h"

namespace tovalmere {

namespace {

using Type = ExportMessage::Type;

Type TypeOf(HistoryPiece::Type type) {
  switch (type) {
    case HistoryPiece::Type::kEvent:
      return Type::kMessage;
    case HistoryPiece::Type::kDamage:
      return Type::kDamaged;
    case HistoryPiece::Type::kCutShort:
      return Type::kCutShort;
  }
  return Type::kMessage;
}

void MakeMessage(const HistoryPiece& piece, int32_t contact, const ExportReadOptions& options,
                 ExportMessage* m) {
  m->type = TypeOf(piece.type);
  m->offset = piece.offset;
  m->length = piece.length;
  m->has_event = piece.type == HistoryPiece::Type::kEvent ||
                 (piece.type == HistoryPiece::Type::kCutShort && piece.head_complete);
  m->text.clear();
  if (!m->has_event) return;
  const THistEvent& e = piece.event;
  m->time = e.Time;
  m->order_time = piece.type == HistoryPiece::Type::kEvent ? piece.order_time : e.Time;
  m->untimed = MsgTypeOf(e) == kMsgUntimed;
  m->incoming = e.SenderUin == contact;
  m->sender = e.SenderUin;
  m->event_class = e.EventClass;
  m->msg_type = MsgTypeOf(e);
  m->text_length = e.TextLen;
  ReadableText(piece.text, e.SenderUin, options.state, options.codepage, &m->text);
}

}  // namespace

Status ListHistories(FileSystem* fs, const std::string& folder,
                     std::vector<ExportHistory>* histories) {
  histories->clear();
  std::vector<std::string> names;
  Status s = fs->List(folder, &names);
  if (!s.ok()) return s;
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.' || !IsAllDigits(name)) continue;
    std::unique_ptr<BufferedFile> file;
    int32_t kind = 0;
    int64_t size = 0;
    // What cannot be opened is no history this export can show.
    if (!OpenHistoryForReading(fs, folder + name, &file, &kind, &size).ok()) continue;
    if (kind != kKindOrdinary && kind != kKindProtected) continue;
    histories->push_back(ExportHistory{name, TextToInt(name)});
  }
  // By number, then by name: "007" and "7" are the same contact.
  std::sort(histories->begin(), histories->end(),
            [](const ExportHistory& a, const ExportHistory& b) {
              const uint32_t x = static_cast<uint32_t>(a.contact);
              const uint32_t y = static_cast<uint32_t>(b.contact);
              return x != y ? x < y : a.name < b.name;
            });
  return Status::OK();
}

Status ExportOneHistory(FileSystem* fs, const std::string& path, const ExportHistory& history,
                        const ExportReadOptions& options, ExportSink* sink) {
  std::unique_ptr<BufferedFile> file;
  int32_t kind = 0;
  int64_t size = 0;
  Status s = OpenHistoryForReading(fs, path, &file, &kind, &size);
  if (!s.ok()) return s;
  ExportContact contact;
  contact.contact = history.contact;
  contact.file_name = history.name;
  contact.is_protected = kind == kKindProtected;
  s = sink->BeginContact(contact);
  if (!s.ok()) return s;
  if (kind == kKindOrdinary) {
    HistoryReader reader(file.get());
    HistoryPiece piece;
    ExportMessage message;
    while (reader.Next(&piece)) {
      MakeMessage(piece, history.contact, options, &message);
      s = sink->Message(message);
      if (!s.ok()) return s;
    }
    if (!file->status().ok()) return file->status();
  }
  return sink->EndContact();
}

}  // namespace tovalmere
