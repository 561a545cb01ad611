// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "command_util.h"

#include <cstdio>
#include <vector>

#include "console.h"
#include "history/hist_event.h"
#include "history/history_files.h"
#include "ole_date.h"
#include "util/text.h"

namespace tovalmere {

namespace {

const char* Separators(char separator) { return separator == '/' ? "/" : "/\\"; }

// Why path could not be opened, in a few words.
std::string WhyCannotOpen(FileSystem* fs, const std::string& native, const Status& s) {
  if (s.IsNotFound()) return "no such file";
  std::vector<std::string> names;
  if (fs->List(native + fs->Separator(), &names).ok()) return "is a folder";
  return s.path() == native ? s.detail() : s.ToString();
}

}  // namespace

std::string FileNameOf(const std::string& path, char separator) {
  const size_t at = path.find_last_of(Separators(separator));
  return at == std::string::npos ? path : path.substr(at + 1);
}

// Keeping the separator means that FolderOf and FileNameOf put together give path back: "h/10"
// splits into "h/" and "10".
std::string FolderOf(const std::string& path, char separator) {
  const size_t at = path.find_last_of(Separators(separator));
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

bool ContactOfPath(const std::string& path, char separator, int32_t* contact) {
  const std::string name = FileNameOf(path, separator);
  // *contact is left as it was here, so the caller must look at the result first. A name such as
  // "42.bak" is turned down for its dot and letters.
  if (name.empty() || !IsAllDigits(name)) return false;
  *contact = TextToInt(name);
  return true;
}

bool FolderExists(FileSystem* fs, const std::string& folder) {
  std::string native = NativePath(folder.empty() ? "." : folder);
  if (native.back() != fs->Separator() && native.back() != '/') native += fs->Separator();
  std::vector<std::string> names;
  return fs->List(native, &names).ok();
}

bool OpenForReading(FileSystem* fs, const std::string& path, Console* console,
                    std::unique_ptr<BufferedFile>* file, int32_t* kind, int64_t* size) {
  const std::string native = NativePath(path);
  Status s = OpenHistoryForReading(fs, native, file, kind, size);
  if (!s.ok()) {
    PrintError(console, path, WhyCannotOpen(fs, native, s));
    return false;
  }
  return true;
}

std::string NotHistoryText(int32_t kind, int64_t size) {
  if (size >= 4 && (kind == kKindOrdinary || kind == kKindProtected)) return std::string();
  return NotHistoryError(std::string(), kind, size).detail();
}

std::string TimeText(double time) {
  std::string out;
  if (!FormatOleDate(time, &out)) out = "(no date: " + std::to_string(time) + ")";
  return out;
}

Status SurveyHistory(BufferedFile* file, bool has_contact, int32_t contact,
                     StateGuesser* guesser, Survey* s, bool keep_times) {
  *s = Survey();
  file->Seek(0);
  PieceReader reader(file);
  HistoryPiece piece;
  while (reader.Next(&piece)) {
    switch (piece.type) {
      case HistoryPiece::Type::kEvent:
        if (s->events > 0 && piece.order_time < s->last_time) ++s->order_breaks;
        if (s->events == 0) s->first_time = piece.order_time;
        s->last_time = piece.order_time;
        ++s->events;
        if (has_contact && !s->owner_known && piece.event.SenderUin != contact) {
          s->owner_known = true;
          s->owner = piece.event.SenderUin;
        }
        if (guesser != nullptr) guesser->AddText(piece.event.SenderUin, piece.text);
        if (keep_times) s->times.push_back(+piece.event.Time);
        break;
      case HistoryPiece::Type::kDamage:
        s->damaged_bytes += piece.length;
        ++s->damaged_stretches;
        break;
      case HistoryPiece::Type::kCutShort:
        s->cut_short = true;
        s->tail = piece;
        break;
    }
  }
  return file->status();
}

}  // namespace tovalmere
