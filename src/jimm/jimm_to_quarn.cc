// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "jimm/jimm_to_quarn.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "codepage/codepage_held.h"
#include "history/group_commit.h"
#include "history/hist_event.h"
#include "history/scramble.h"
#include "history/working_file.h"
#include "jimm/encode_day_number.h"
#include "jimm/jimm_date.h"
#include "jimm/jimm_merge.h"
#include "jimm/jimm_reader.h"
#include "jimm/utf8.h"
#include "platform/buffered_file.h"
#include "platform/path_names.h"
#include "util/text.h"
#include "util/work_ahead.h"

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
  const std::string_view piece = Piece(text, first, len);
  // Digits only, as a date's pieces are, read directly; anything else as
  // TextToInt reads it.
  uint32_t value = 0;
  for (const char c : piece) {
    if (c < '0' || c > '9') return static_cast<uint16_t>(TextToInt(piece));
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return static_cast<uint16_t>(value);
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

// What the options ask to be counted in one Jimm file (the fields of
// JimmFileOutcome of the same names).
struct FileCounts {
  size_t events = 0;
  JimmGaps gaps;
  size_t lossy_texts = 0;
  size_t lossy_characters = 0;
  uint32_t holding = kAllHistoryCodePages;
  size_t bad_dates = 0;
  std::string first_bad_date;

  void CopyTo(JimmFileOutcome* out) const {
    out->events = events;
    out->missing_numbers = gaps.missing;
    out->past_gap = gaps.past_gap;
    out->lossy_texts = lossy_texts;
    out->lossy_characters = lossy_characters;
    out->holding = holding;
    out->bad_dates = bad_dates;
    out->first_bad_date = first_bad_date;
  }
};

// Looks at each event before it is converted, for what the options ask: a
// date text in another layout is put into the layout read at fixed places,
// and the texts the code page does not hold are counted.
class EventCheck {
 public:
  EventCheck(const JimmOptions& options, FileCounts* counts)
      : options_(options), counts_(counts) {}

  bool needed() const { return options_.read_all_dates || counts_lossy(); }

  // The event to convert: in itself, or a copy with its date rewritten.
  const TJimmEvent& Check(const TJimmEvent& in) {
    if (counts_lossy()) CountLossy(in);
    if (!options_.read_all_dates) return in;
    JimmDate date;
    if (!ReadJimmDate(in.DateText, &date)) {
      if (counts_->bad_dates++ == 0) counts_->first_bad_date = in.DateText;
      return in;
    }
    if (IsFixedLayout(in.DateText)) return in;
    copy_.Direction = in.Direction;
    copy_.MessageText = in.MessageText;
    copy_.DateText = FixedLayoutText(date);
    return copy_;
  }

 private:
  bool counts_lossy() const {
    return options_.count_lossy || options_.refuse_lossy ||
           options_.codepage_auto;
  }

  void CountLossy(const TJimmEvent& in) {
    if (units_.size() < in.MessageText.size())
      units_.resize(in.MessageText.size());
    const size_t n =
        DecodeUtf8(in.MessageText.data(), in.MessageText.size(), units_.data());
    if (!ConvertToCodePage(options_.codepage, units_.data(), n, &bytes_))
      return;
    const size_t lost =
        CharactersNotHeld(options_.codepage, units_.data(), n, bytes_);
    if (lost == 0) return;
    ++counts_->lossy_texts;
    counts_->lossy_characters += lost;
  }

  const JimmOptions& options_;
  FileCounts* const counts_;
  TJimmEvent copy_;
  std::vector<char16_t> units_;
  std::string bytes_;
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
    // A minute of several messages reads T, T + 5 s, T + 5 s, ...: one date
    // text never goes back in time, so the history stays in order.
    if (any_ && in.DateText == last_date_ && time < last_time_) {
      time = last_time_;
    }
    ConvertText(in.MessageText);
    const THistEvent head = NewEvent(kJimmEventClass, sender, time,
                                     static_cast<int32_t>(w_->text.size()));
    w_->records.append(reinterpret_cast<const char*>(&head), kEventHeadSize);
    const size_t at = w_->records.size();
    w_->records.append(w_->text);
    ScrambleText(&w_->records[at], w_->text.size(), sender);
    last_time_ = time;
    last_date_ = in.DateText;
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
  std::string last_date_;  // the date text of the event before
};

// Converts the Jimm file at path into workspace->records; false when it
// cannot be opened or read, or does not hold contact_text.
bool ConvertJimmFile(FileSystem* fs, const std::string& path,
                     const std::string& contact_text,
                     const JimmOptions& options, EventConverter* converter,
                     FileCounts* counts) {
  BufferedReader file;
  if (!BufferedReader::OpenExisting(fs, path, &file).ok()) return false;
  if (!HasContactNumber(&file, contact_text) || !file.status().ok())
    return false;
  EventCheck check(options, counts);
  ReadJimmEvents(&file, options.read_past_gaps, &counts->gaps,
                 [&](const TJimmEvent& e) {
                   ++counts->events;
                   converter->Add(check.needed() ? check.Check(e) : e);
                 });
  // A failed read ends the events like the end of the file: converting what
  // came before it would pass a part of the history off as all of it.
  return file.status().ok();
}

// Writes records as the history target. With a batch, the working file is
// handed to it and done is told how its commit went; without one it is
// committed here. Either way a failure before the commit is returned.
// True when the file at path holds exactly bytes.
bool HoldsExactly(FileSystem* fs, const std::string& path,
                  const std::string& bytes) {
  BufferedReader file;
  if (!BufferedReader::OpenExisting(fs, path, &file).ok() ||
      file.Size() != static_cast<int64_t>(bytes.size())) {
    return false;
  }
  std::string got(bytes.size(), '\0');
  return (got.empty() || file.Read(&got[0], got.size()) == got.size()) &&
         got == bytes;
}

// Writes records as the history named (where it leads, when the name is a
// link). The history is as private as the Jimm file it comes from (from).
// carried: what the target should hold already and records carries whole
// (an earlier file's history merged into), or null.
Status WriteHistoryOnce(FileSystem* fs, const std::string& named,
                        const std::string& from, const std::string& records,
                        const std::string* carried,
                        std::vector<Backup>* backups, GroupCommit* batch,
                        GroupCommit::Done done) {
  // A history name that is a link is written where it leads.
  std::string target;
  Status resolved = fs->Resolve(named, &target);
  if (!resolved.ok()) return resolved;
  // Creating a file over a read-only one fails on Windows; the replacement
  // below would not notice such a file (a rename ignores the target's mode),
  // so it is tried first.
  ReplaceOptions replace;
  replace.mode_like = from;
  if (fs->Exists(target)) {
    std::unique_ptr<RawFile> existing;
    Status s =
        fs->OpenExisting(target, Access::kWrite, Share::kReadWrite, &existing);
    if (!s.ok()) return s;
    existing->Close();
    // Whatever was there, a history of the contact too, stays as a backup:
    // the conversion does not carry it over. A history this call made and
    // records carries whole needs none.
    if (carried == nullptr || !HoldsExactly(fs, target, *carried)) {
      replace.keep_backup = true;
      replace.why.reason = Backup::kOverwritten;
    }
  } else {
    replace.expect_absent = true;
  }
  // Written beside the target and put in its place in one step: a failure or
  // a crash never leaves half a history under the contact's name.
  auto working = std::make_unique<WorkingFile>(fs, target, kWorkingSuffix);
  Status s = working->Create();
  if (!s.ok()) return s;
  working->file()->Append(records.data(), records.size());
  if (batch == nullptr) return working->Commit(replace, backups);
  s = working->Finish();
  if (s.ok()) batch->Add(std::move(working), replace, std::move(done));
  return s;
}

// The contact number text a Jimm file's name ends with; false when the name
// has six characters or fewer, which leave none to look for or to name the
// history by. The six are counted as hosts have always had them counted:
// bytes of the name in their code page.
bool ContactTextOf(const std::string& name, std::string* contact_text) {
  const std::string host = PathToHost(name);
  if (host.size() <= kNamePrefixLength) return false;
  *contact_text = PathFromHost(host.substr(kNamePrefixLength));
  return true;
}

// The code pages, as bits, that hold every text of the Jimm file at path.
uint32_t HoldingOfFile(FileSystem* fs, const std::string& path,
                       const JimmOptions& options) {
  std::string contact_text;
  BufferedReader file;
  if (!ContactTextOf(LastPathPart(path, fs->Separator()), &contact_text) ||
      !BufferedReader::OpenExisting(fs, path, &file).ok() ||
      !HasContactNumber(&file, contact_text)) {
    return kAllHistoryCodePages;
  }
  uint32_t holding = kAllHistoryCodePages;
  std::vector<char16_t> units;
  JimmGaps gaps;
  ReadJimmEvents(
      &file, options.read_past_gaps, &gaps, [&](const TJimmEvent& e) {
        if (holding == 0) return;
        if (units.size() < e.MessageText.size())
          units.resize(e.MessageText.size());
        const size_t n = DecodeUtf8(e.MessageText.data(), e.MessageText.size(),
                                    units.data());
        holding &= CodePagesHolding(units.data(), n);
      });
  return holding;
}

// Reads the Jimm file at path and leaves its history in workspace->records;
// false when there is none to write (see ConvertJimmFile).
bool MakeHistory(FileSystem* fs, int32_t owner_uin, const std::string& path,
                 const JimmOptions& options, Workspace* workspace,
                 FileCounts* counts) {
  std::string contact_text;
  if (!ContactTextOf(LastPathPart(path, fs->Separator()), &contact_text))
    return false;
  workspace->records.clear();
  EventConverter converter(owner_uin, TextToInt(contact_text), options.codepage,
                           workspace);
  *counts = FileCounts();
  const bool made =
      ConvertJimmFile(fs, path, contact_text, options, &converter, counts);
  // Which code pages would hold the file matters only where this one does
  // not; it takes a second reading.
  if (made && counts->lossy_texts > 0)
    counts->holding = HoldingOfFile(fs, path, options);
  return made;
}

JimmFileOutcome ConvertOneFile(
    FileSystem* fs, int32_t owner_uin, const std::string& folder,
    const std::string& path, const JimmOptions& options, Workspace* workspace,
    GroupCommit* batch, int first_attempt, bool* held,
    const std::function<void(JimmFileOutcome*)>& told);

// Writes the history of the Jimm file at path into folder, records made by
// MakeHistory (made: what it returned). With a batch, the history's commit is
// left to it when the file gets that far (*held is set then), and
// told(outcome) comes once the batch is committed. first_attempt counts the
// attempts made before, for a file whose batched commit found its target
// changed by another program.
JimmFileOutcome WriteHistory(
    FileSystem* fs, int32_t owner_uin, const std::string& folder,
    const std::string& path, const JimmOptions& options, bool made,
    const FileCounts& counts, const std::string& records,
    const std::string* carried, GroupCommit* batch, int first_attempt,
    bool* held, const std::function<void(JimmFileOutcome*)>& told) {
  JimmFileOutcome out;
  out.name = LastPathPart(path, fs->Separator());
  out.kind = JimmFileOutcome::kWrongFormat;
  if (!ContactTextOf(out.name, &out.contact_text) || !made) return out;
  counts.CopyTo(&out);
  if (options.refuse_lossy && counts.lossy_texts > 0) {
    out.kind = JimmFileOutcome::kLossy;
    return out;
  }
  if (options.read_all_dates && counts.bad_dates > 0) {
    out.kind = JimmFileOutcome::kBadDate;
    return out;
  }
  const std::string target = folder + out.contact_text;
  // An earlier file of the same contact goes in first: this one replaces it
  // as it would without the batch.
  if (batch != nullptr && batch->Holds(target)) batch->Commit();
  // A file another program puts under the name meanwhile is kept too: the
  // write starts again and keeps it as a backup.
  Status s;
  for (int attempt = first_attempt;; ++attempt) {
    GroupCommit::Done done;
    if (batch != nullptr && attempt == first_attempt) {
      // Told once the batch is committed; a target changed meanwhile
      // starts the file again, as the loop here would.
      done = [=](const Status& st, const std::vector<Backup>& made) {
        JimmFileOutcome r;
        if (st.IsChanged() && attempt < kMaxRestarts) {
          Workspace own;
          bool again_held = false;
          r = ConvertOneFile(fs, owner_uin, folder, path, options, &own,
                             nullptr, attempt + 1, &again_held, nullptr);
        } else {
          r.name = LastPathPart(path, fs->Separator());
          ContactTextOf(r.name, &r.contact_text);
          r.status = st;
          r.backups = made;
          counts.CopyTo(&r);
          r.kind = st.ok() ? JimmFileOutcome::kConverted
                           : JimmFileOutcome::kCannotWrite;
        }
        told(&r);
      };
    }
    out.backups.clear();
    s = WriteHistoryOnce(fs, target, path, records, carried, &out.backups,
                         done ? batch : nullptr, done);
    if (done && s.ok()) {
      out.kind = JimmFileOutcome::kConverted;
      *held = true;
      return out;
    }
    if (!s.IsChanged() || attempt >= kMaxRestarts) break;
  }
  out.status = s;
  out.kind =
      s.ok() ? JimmFileOutcome::kConverted : JimmFileOutcome::kCannotWrite;
  return out;
}

// Makes a history of the Jimm file at path in folder: MakeHistory, then
// WriteHistory.
JimmFileOutcome ConvertOneFile(
    FileSystem* fs, int32_t owner_uin, const std::string& folder,
    const std::string& path, const JimmOptions& options, Workspace* workspace,
    GroupCommit* batch, int first_attempt, bool* held,
    const std::function<void(JimmFileOutcome*)>& told) {
  FileCounts counts;
  const bool made =
      MakeHistory(fs, owner_uin, path, options, workspace, &counts);
  return WriteHistory(fs, owner_uin, folder, path, options, made, counts,
                      workspace->records, nullptr, batch, first_attempt, held,
                      told);
}

// A name as a key that a name differing only in case also gives: ASCII
// letters in lower case and every other byte from 0x80 up as one, so that
// the names a case-blind file system takes for one never differ.
std::string NameKey(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (static_cast<unsigned char>(c) >= 0x80) c = '\x80';
  }
  return name;
}

// Marks the files that must be read at their turn, not ahead: those whose
// name is one that an earlier file's history may be written under (the
// history, its working file, a backup: all begin with the contact number
// text). Read ahead they could be read before that history is in place.
std::vector<char> ReadAtTurn(FileSystem* fs,
                             const std::vector<std::string>& paths) {
  std::vector<char> at_turn(paths.size(), 0);
  std::set<std::string> targets;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string name = NameKey(LastPathPart(paths[i], fs->Separator()));
    for (size_t len = 1; len <= name.size() && !at_turn[i]; ++len) {
      at_turn[i] = targets.count(name.substr(0, len)) != 0;
    }
    std::string contact_text;
    if (ContactTextOf(name, &contact_text)) targets.insert(contact_text);
  }
  return at_turn;
}

// How far the files are read ahead of their writing.
WorkAhead::Limits ReadAheadLimits(FileSystem* fs, size_t files) {
  WorkAhead::Limits limits;
  if (!fs->ThreadSafe() || files < 2) return limits;
  // The writing stays on the calling thread; a few threads keep well ahead
  // of it without taking a machine's every core.
  const unsigned cores = std::thread::hardware_concurrency();
  limits.threads = cores > 1 ? std::min<size_t>(cores - 1, 3) : 0;
  limits.max_items = 4 * limits.threads;
  limits.max_bytes = size_t{32} << 20;
  return limits;
}

// The code page codepage_auto chooses for texts that the code pages of
// holding hold: the system's if it is one of them, else the first.
int ChooseCodePage(uint32_t holding) {
  const int system = SystemAnsiCodePage();
  if ((holding & CodePageBit(system)) != 0) return system;
  for (size_t i = 0; i < kHistoryCodePageCount; ++i) {
    if ((holding & (1u << i)) != 0) return kHistoryCodePages[i];
  }
  return system;
}

// An earlier file's history of a contact, kept for a later file of the same
// contact to merge into.
struct EarlierHistory {
  size_t index = 0;     // the file's place in the list
  std::string records;  // the history as written (or as it was to be)
};

}  // namespace

Status ConvertJimmFolder(FileSystem* fs, int32_t owner_uin,
                         const std::string& folder, int codepage,
                         JimmResult* result, JimmObserver* observer) {
  JimmOptions options;
  options.codepage = codepage;
  return ConvertJimmFolder(fs, owner_uin, folder, options, result, observer);
}

Status ConvertJimmFolder(FileSystem* fs, int32_t owner_uin,
                         const std::string& folder, const JimmOptions& asked,
                         JimmResult* result, JimmObserver* observer) {
  *result = JimmResult();
  JimmOptions options = asked;
  // Every text goes into the same page: where the system's is looked up at
  // each conversion, it is looked up once here.
  options.codepage = ResolveAnsiCodePage(options.codepage);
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
  if (options.codepage_auto) {
    result->holding = kAllHistoryCodePages;
    for (const std::string& path : jimm_files)
      result->holding &= HoldingOfFile(fs, path, options);
    options.codepage = ChooseCodePage(result->holding);
  }
  result->codepage = options.codepage;
  result->found = jimm_files.size();
  const size_t total = jimm_files.size();
  // The contacts that more than one file is of: their histories are kept
  // for the merge.
  std::map<std::string, size_t> files_of;
  std::map<std::string, EarlierHistory> earlier;
  if (options.merge_same_contact) {
    for (const std::string& path : jimm_files) {
      std::string contact_text;
      if (ContactTextOf(LastPathPart(path, fs->Separator()), &contact_text))
        ++files_of[NameKey(contact_text)];
    }
  }
  std::vector<FileCounts> counts(jimm_files.size());
  Workspace workspace;
  // The histories are committed in batches; a file's outcome is final, and
  // the observer told of it, once its batch is committed.
  GroupCommit batch(fs);
  std::vector<char> ready;
  size_t told = 0;
  auto tell = [&] {
    for (; told < result->files.size() && ready[told]; ++told) {
      if (observer) observer->OnFile(result->files[told], told + 1, total);
    }
  };
  // Reading and converting the files (the CPU's share) goes on on other
  // threads, ahead of the writing here; every write, commit and outcome
  // stays in the order it has without them.
  WorkAhead ahead(
      jimm_files.size(), ReadAtTurn(fs, jimm_files),
      [&](size_t i, std::string* records) {
        Workspace own;
        const bool made = MakeHistory(fs, owner_uin, jimm_files[i], options,
                                      &own, &counts[i]);
        records->swap(own.records);
        return made;
      },
      ReadAheadLimits(fs, jimm_files.size()));
  for (size_t i = 0; i < jimm_files.size(); ++i) {
    // A history of the batch under this file's name is in place before the
    // file is read, as it would be without the batch.
    if (batch.Holds(jimm_files[i])) batch.Commit();
    bool made = false;
    if (!ahead.Take(i, &made, &workspace.records)) {
      made = MakeHistory(fs, owner_uin, jimm_files[i], options, &workspace,
                         &counts[i]);
    }
    // A later file of a contact: merged into the earlier's history, written
    // at once (outside the batch, whose restarts would make it anew).
    std::string contact_text, key;
    const bool refused = (options.refuse_lossy && counts[i].lossy_texts > 0) ||
                         (options.read_all_dates && counts[i].bad_dates > 0);
    const bool keep =
        options.merge_same_contact && made && !refused &&
        ContactTextOf(LastPathPart(jimm_files[i], fs->Separator()),
                      &contact_text) &&
        files_of[key = NameKey(contact_text)] > 1;
    auto it = keep ? earlier.find(key) : earlier.end();
    const std::string* carried = nullptr;
    JimmFileOutcome merge_info;
    if (it != earlier.end()) {
      if (batch.Holds(folder + contact_text)) batch.Commit();
      std::string merged;
      MergeConvertedRecords(it->second.records, workspace.records, &merged,
                            &merge_info.merged_added,
                            &merge_info.merged_duplicates);
      merge_info.merged_into = result->files[it->second.index].name;
      if (result->files[it->second.index].kind == JimmFileOutcome::kConverted)
        carried = &it->second.records;
      workspace.records.swap(merged);
    }
    bool held = false;
    JimmFileOutcome out = WriteHistory(
        fs, owner_uin, folder, jimm_files[i], options, made, counts[i],
        workspace.records, carried, it != earlier.end() ? nullptr : &batch, 0,
        &held, [&, i](JimmFileOutcome* r) {
          result->files[i] = std::move(*r);
          ready[i] = 1;
        });
    if (it != earlier.end()) {
      out.merged_into = merge_info.merged_into;
      out.merged_added = merge_info.merged_added;
      out.merged_duplicates = merge_info.merged_duplicates;
    }
    if (keep) {
      EarlierHistory& e = earlier[key];
      e.index = i;
      e.records = workspace.records;
    }
    result->files.push_back(std::move(out));
    ready.push_back(held ? 0 : 1);
    if (batch.full()) batch.Commit();
    tell();
  }
  batch.Commit();
  tell();
  return Status::OK();
}

}  // namespace tovalmere
