// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/jimm_to_quarn.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history/file_util.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "history/working_file.h"
#include "jimm/encode_day_number.h"
#include "jimm/jimm_reader.h"
#include "jimm/utf8.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace {

// A Jimm file's name is six characters of its own, then the contact number.
constexpr size_t kNamePrefixLength = 6;
// An event in the same whole second as the one before it is moved this far
// behind that one (4.999968 seconds), so that the two stay apart.
constexpr double kSameSecondShift = 0.00005787;
constexpr uint8_t kJimmEventClass = 1;
constexpr uint8_t kDirectionOwner = 1;

struct ConvertedEvent {
  THistEvent head;
  std::string text;  // scrambled
};

// Characters [first, first + len) of text, numbered from 1 and cut short at
// its end.
std::string Piece(const std::string& text, size_t first, size_t len) {
  if (first > text.size()) return std::string();
  return text.substr(first - 1, len);
}

uint16_t PieceValue(const std::string& text, size_t first, size_t len) {
  return static_cast<uint16_t>(TextToInt(Piece(text, first, len)));
}

// "dd.mm.yyyy hh:mm" with ":ss" after it only in a text of 19 bytes or more.
double DateTextTime(const std::string& date) {
  const uint16_t second = date.size() > 18 ? PieceValue(date, 18, 2) : 0;
  return EncodeDayNumber(PieceValue(date, 7, 4), PieceValue(date, 4, 2),
                         PieceValue(date, 1, 2), PieceValue(date, 12, 2),
                         PieceValue(date, 15, 2), second);
}

int64_t WholeSeconds(double time) { return static_cast<int64_t>(time * 86400); }

std::string ConvertText(const std::string& utf8, int codepage) {
  const std::u16string units = DecodeUtf8(utf8);
  std::string text;
  if (!ConvertToCodePage(codepage, units.data(), units.size(), &text)) text.clear();
  if (text.size() > static_cast<size_t>(kMaxTextLen)) text.resize(kMaxTextLen);
  return text;
}

std::vector<ConvertedEvent> ConvertEvents(const std::vector<TJimmEvent>& jimm,
                                          int32_t owner_uin, int32_t contact,
                                          int codepage) {
  std::vector<ConvertedEvent> events;
  events.reserve(jimm.size());
  for (const TJimmEvent& in : jimm) {
    ConvertedEvent out;
    const int32_t sender = in.Direction == kDirectionOwner ? owner_uin : contact;
    double time = DateTextTime(in.DateText);
    if (!events.empty()) {
      const double before = events.back().head.Time;
      if (WholeSeconds(before) == WholeSeconds(time)) time = before + kSameSecondShift;
    }
    out.text = ConvertText(in.MessageText, codepage);
    ScrambleText(&out.text[0], out.text.size(), sender);
    out.head = NewEvent(kJimmEventClass, sender, time,
                        static_cast<int32_t>(out.text.size()));
    events.push_back(std::move(out));
  }
  return events;
}

// The events of the Jimm file at path; false when it cannot be opened or
// read, or does not hold contact_text.
bool ReadJimmFile(FileSystem* fs, const std::string& path,
                  const std::string& contact_text, std::vector<TJimmEvent>* events) {
  BufferedFile file;
  if (!BufferedFile::OpenExisting(fs, path, &file).ok()) return false;
  if (!HasContactNumber(&file, contact_text) || !file.status().ok()) return false;
  *events = ReadJimmEvents(&file);
  // A failed read ends the events like the end of the file: converting what
  // came before it would pass a part of the history off as all of it.
  return file.status().ok();
}

Status WriteHistory(FileSystem* fs, const std::string& target,
                    const std::vector<ConvertedEvent>& events) {
  // Creating a file over a read-only one fails on Windows; the replacement
  // below would not notice such a file (a rename ignores the target's mode),
  // so it is tried first.
  if (fs->Exists(target)) {
    std::unique_ptr<RawFile> existing;
    Status s = fs->OpenExisting(target, Access::kWrite, Share::kReadWrite, &existing);
    if (!s.ok()) return s;
    existing->Close();
  }
  // Written beside the target and put in its place in one step: a failure or
  // a crash never leaves half a history under the contact's name.
  WorkingFile working(fs, target, ".tmp");
  Status s = working.Create();
  if (!s.ok()) return s;
  BufferedFile* out = working.file();
  for (const ConvertedEvent& e : events) {
    out->Write(&e.head, kEventHeadSize);
    out->Write(e.text.data(), e.text.size());
  }
  return working.Commit();
}

std::string ConvertOneFile(FileSystem* fs, int32_t owner_uin, const std::string& folder,
                           const std::string& path, int codepage) {
  const std::string name = LastPathPart(path, fs->Separator());
  const std::string wrong_format = "File " + name + " have wrong format\r\n";
  // Six characters or fewer leave no contact number to look for or to name
  // the history by.
  if (name.size() <= kNamePrefixLength) return wrong_format;
  const std::string contact_text = name.substr(kNamePrefixLength);
  std::vector<TJimmEvent> jimm;
  if (!ReadJimmFile(fs, path, contact_text, &jimm)) return wrong_format;
  const std::vector<ConvertedEvent> events =
      ConvertEvents(jimm, owner_uin, TextToInt(contact_text), codepage);
  if (!WriteHistory(fs, folder + contact_text, events).ok()) {
    return name + " - cannot write " + contact_text + "\r\n";
  }
  return name + " - convert in " + contact_text + "\r\n";
}

}  // namespace

void ConvertJimmFolder(FileSystem* fs, int32_t owner_uin, const std::string& folder,
                       int codepage, std::string* report, JimmObserver* observer) {
  report->clear();
  std::vector<std::string> names;
  std::vector<std::string> jimm_files;
  // A folder that cannot be listed holds no Jimm files.
  if (fs->List(folder, &names).ok()) {
    for (const std::string& entry : names) {
      if (entry.empty() || entry[0] == '.') continue;
      const std::string path = folder + entry;
      if (IsJimmFile(fs, path)) jimm_files.push_back(path);
    }
  }
  if (jimm_files.empty()) {
    *report = "Not found Jimm files\r\n";
    return;
  }
  *report = "Find files: " + std::to_string(jimm_files.size()) + "\r\n";
  for (size_t i = 0; i < jimm_files.size(); ++i) {
    const std::string line = ConvertOneFile(fs, owner_uin, folder, jimm_files[i], codepage);
    *report += line;
    if (observer) observer->OnFile(line.substr(0, line.size() - 2), i + 1, jimm_files.size());
  }
}

std::string JimmToQuarn(FileSystem* fs, int32_t owner_uin, const std::string& folder,
                        int codepage) {
  std::string report;
  ConvertJimmFolder(fs, owner_uin, folder, codepage, &report);
  return report;
}

}  // namespace tovalmere
