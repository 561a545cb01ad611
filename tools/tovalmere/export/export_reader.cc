// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/export_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "codepage/codepage_decode.h"
#include "history/hist_event.h"
#include "history/history_files.h"
#include "history/scramble.h"
#include "piece_reader.h"
#include "util/text.h"
#include "utf8.h"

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

// Texts from the stored bytes to UTF-8. Each byte of a single-byte code
// page stands for one character, whatever its neighbours, so the code
// page's decoding is asked once per byte value and kept as a table; a
// history's texts then cost one unscrambling and one lookup per byte.
class TextDecoder {
 public:
  TextDecoder(int codepage, uint8_t state) : state_(state) {
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      std::u16string unit;
      if (!ConvertFromCodePage(codepage, &byte, 1, &unit)) unit.assign(1, u'\uFFFD');
      const std::string utf8 = Utf16ToUtf8(unit);
      Utf8Of& t = table_[b];
      t.size = static_cast<uint8_t>(utf8.size() < sizeof t.bytes ? utf8.size() : sizeof t.bytes);
      for (size_t i = 0; i < t.size; ++i) t.bytes[i] = utf8[i];
    }
  }

  void Decode(const std::string& stored, int32_t key, std::string* utf8) {
    scratch_ = stored;
    if (!scratch_.empty()) UnscrambleText(&scratch_[0], scratch_.size(), key, state_);
    utf8->resize(scratch_.size() * sizeof(Utf8Of::bytes));
    char* out = &(*utf8)[0];
    char* const start = out;
    for (unsigned char b : scratch_) {
      std::memcpy(out, table_[b].bytes, sizeof(Utf8Of::bytes));
      out += table_[b].size;
    }
    utf8->resize(static_cast<size_t>(out - start));
  }

 private:
  // A code point of the Basic Multilingual Plane takes at most 3 bytes.
  struct Utf8Of {
    char bytes[4] = {};
    uint8_t size = 0;
  };
  uint8_t state_;
  Utf8Of table_[256];
  std::string scratch_;
};

void MakeMessage(const HistoryPiece& piece, int32_t contact, TextDecoder* decoder,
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
  decoder->Decode(piece.text, e.SenderUin, &m->text);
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
    TextDecoder decoder(options.codepage, options.state);
    PieceReader reader(file.get());
    HistoryPiece piece;
    ExportMessage message;
    while (reader.Next(&piece)) {
      MakeMessage(piece, history.contact, &decoder, &message);
      s = sink->Message(message);
      if (!s.ok()) return s;
    }
    if (!file->status().ok()) return file->status();
  }
  return sink->EndContact();
}

}  // namespace tovalmere
