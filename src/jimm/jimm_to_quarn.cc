// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/jimm_to_quarn.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/hist_event.h"
#include "history/scramble.h"
#include "history/working_file.h"
#include "jimm/encode_day_number.h"
#include "jimm/jimm_reader.h"
#include "jimm/utf8.h"
#include "platform/buffered_file.h"
#include "util/text.h"

namespace tovalmere {

namespace {

// A Jimm file's name is six characters of its own, then the contact number.
constexpr size_t kNamePrefixLength = 6;
// An event in the same whole second as the one before it is moved this far
// behind that one (4.999968 seconds), so that the two stay apart.
constexpr double kSameSecondShift = 0.00005787;
constexpr uint8_t kJimmEventClass = 1;
constexpr uint8_t kDirectionOwner = 1;

// Characters [first, first + len) of text, numbered from 1 and cut short at
// its end.
std::string_view Piece(std::string_view text, size_t first, size_t len) {
  if (first > text.size()) return std::string_view();
  return text.substr(first - 1, len);
}

uint16_t PieceValue(std::string_view text, size_t first, size_t len) {
  return static_cast<uint16_t>(TextToInt(Piece(text, first, len)));
}

// "dd.mm.yyyy hh:mm" with ":ss" after it only in a text of 19 bytes or more.
double DateTextTime(std::string_view date) {
  const uint16_t second = date.size() > 18 ? PieceValue(date, 18, 2) : 0;
  return EncodeDayNumber(PieceValue(date, 7, 4), PieceValue(date, 4, 2),
                         PieceValue(date, 1, 2), PieceValue(date, 12, 2),
                         PieceValue(date, 15, 2), second);
}

int64_t WholeSeconds(double time) { return static_cast<int64_t>(time * 86400); }

// Buffers kept from file to file, so that converting a text allocates
// nothing once they have grown to the largest text.
struct Workspace {
  std::string records;          // the history being made, record after record
  std::vector<char16_t> units;  // a message text decoded
  std::string text;             // the same in the code page
};

// Appends one history record per Jimm event to workspace->records.
class EventConverter {
 public:
  EventConverter(int32_t owner_uin, int32_t contact, int codepage,
                 Workspace* workspace)
      : owner_uin_(owner_uin),
        contact_(contact),
        codepage_(codepage),
        w_(workspace) {}

  void Add(const TJimmEvent& in) {
    const int32_t sender =
        in.Direction == kDirectionOwner ? owner_uin_ : contact_;
    double time = DateTextTime(in.DateText);
    if (any_ && WholeSeconds(last_time_) == WholeSeconds(time)) {
      time = last_time_ + kSameSecondShift;
    }
    ConvertText(in.MessageText);
    const THistEvent head = NewEvent(kJimmEventClass, sender, time,
                                     static_cast<int32_t>(w_->text.size()));
    w_->records.append(reinterpret_cast<const char*>(&head), kEventHeadSize);
    const size_t at = w_->records.size();
    w_->records.append(w_->text);
    ScrambleText(&w_->records[at], w_->text.size(), sender);
    last_time_ = time;
    any_ = true;
  }

 private:
  // Leaves the message text, in the code page and cut to the longest text a
  // record holds, in w_->text.
  void ConvertText(const std::string& utf8) {
    if (w_->units.size() < utf8.size()) w_->units.resize(utf8.size());
    const size_t n = DecodeUtf8(utf8.data(), utf8.size(), w_->units.data());
    if (!ConvertToCodePage(codepage_, w_->units.data(), n, &w_->text))
      w_->text.clear();
    if (w_->text.size() > static_cast<size_t>(kMaxTextLen))
      w_->text.resize(kMaxTextLen);
  }

  const int32_t owner_uin_;
  const int32_t contact_;
  const int codepage_;
  Workspace* const w_;
  bool any_ = false;
  double last_time_ = 0;
};

// Converts the Jimm file at path into workspace->records; false when it
// cannot be opened or read, or does not hold contact_text.
bool ConvertJimmFile(FileSystem* fs, const std::string& path,
                     const std::string& contact_text,
                     EventConverter* converter) {
  BufferedReader file;
  if (!BufferedReader::OpenExisting(fs, path, &file).ok()) return false;
  if (!HasContactNumber(&file, contact_text) || !file.status().ok())
    return false;
  ReadJimmEvents(&file,
                 [converter](const TJimmEvent& e) { converter->Add(e); });
  // A failed read ends the events like the end of the file: converting what
  // came before it would pass a part of the history off as all of it.
  return file.status().ok();
}

Status WriteHistoryOnce(FileSystem* fs, const std::string& target,
                        const std::string& records,
                        std::vector<Backup>* backups) {
  // Creating a file over a read-only one fails on Windows; the replacement
  // below would not notice such a file (a rename ignores the target's mode),
  // so it is tried first.
  ReplaceOptions replace;
  if (fs->Exists(target)) {
    std::unique_ptr<RawFile> existing;
    Status s =
        fs->OpenExisting(target, Access::kWrite, Share::kReadWrite, &existing);
    if (!s.ok()) return s;
    existing->Close();
    // Whatever was there, a history of the contact too, stays as a backup:
    // the conversion does not carry it over.
    replace.keep_backup = true;
    replace.why.reason = Backup::kOverwritten;
  } else {
    replace.expect_absent = true;
  }
  // Written beside the target and put in its place in one step: a failure or
  // a crash never leaves half a history under the contact's name.
  WorkingFile working(fs, target, kWorkingSuffix);
  Status s = working.Create();
  if (!s.ok()) return s;
  working.file()->Append(records.data(), records.size());
  return working.Commit(replace, backups);
}

// A file another program puts under the name meanwhile is kept too: the
// write starts again and keeps it as a backup.
Status WriteHistory(FileSystem* fs, const std::string& target,
                    const std::string& records, std::vector<Backup>* backups) {
  Status s;
  for (int attempt = 0;; ++attempt) {
    s = WriteHistoryOnce(fs, target, records, backups);
    if (!s.IsChanged() || attempt == kMaxRestarts) break;
  }
  return s;
}

JimmFileOutcome ConvertOneFile(FileSystem* fs, int32_t owner_uin,
                               const std::string& folder,
                               const std::string& path, int codepage,
                               Workspace* workspace) {
  JimmFileOutcome out;
  out.name = LastPathPart(path, fs->Separator());
  out.kind = JimmFileOutcome::kWrongFormat;
  // Six characters or fewer leave no contact number to look for or to name
  // the history by.
  if (out.name.size() <= kNamePrefixLength) return out;
  out.contact_text = out.name.substr(kNamePrefixLength);
  workspace->records.clear();
  EventConverter converter(owner_uin, TextToInt(out.contact_text), codepage,
                           workspace);
  if (!ConvertJimmFile(fs, path, out.contact_text, &converter)) return out;
  out.status = WriteHistory(fs, folder + out.contact_text, workspace->records,
                            &out.backups);
  out.kind = out.status.ok() ? JimmFileOutcome::kConverted
                             : JimmFileOutcome::kCannotWrite;
  return out;
}

}  // namespace

Status ConvertJimmFolder(FileSystem* fs, int32_t owner_uin,
                         const std::string& folder, int codepage,
                         JimmResult* result, JimmObserver* observer) {
  *result = JimmResult();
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
  result->found = jimm_files.size();
  Workspace workspace;
  for (size_t i = 0; i < jimm_files.size(); ++i) {
    result->files.push_back(ConvertOneFile(fs, owner_uin, folder, jimm_files[i],
                                           codepage, &workspace));
    if (observer)
      observer->OnFile(result->files.back(), i + 1, jimm_files.size());
  }
  return Status::OK();
}

}  // namespace tovalmere
