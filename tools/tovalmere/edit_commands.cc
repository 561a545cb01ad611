// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The subcommands that change files: add, sort, renum and jimm. Each checks
// what it can say plainly beforehand (a missing file or folder, a file that
// is no history), then calls the operation the exports call, and turns its
// outcome into a line for people and an exit status.

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>

#include "command_util.h"
#include "commands.h"
#include "console.h"
#include "history/hist_event.h"
#include "history/rewrite.h"
#include "history_text.h"
#include "jimm/jimm_to_quarn.h"
#include "ops/add_message.h"
#include "ops/renum.h"
#include "ops/splicing.h"
#include "exports/outcomes.h"
#include "util/text.h"

namespace tovalmere {

namespace {

// The kind of an existing history, or why it has none; false when it cannot
// be read at all (said on console->err).
bool ReadKind(FileSystem* fs, const std::string& path, Console* console, int32_t* kind,
              int64_t* size) {
  std::unique_ptr<BufferedFile> file;
  return OpenForReading(fs, path, console, &file, kind, size);
}

// Takes both forms whole, so a pair can carry its verb: "event was" and "events were" work as well
// as "event" and "events". Just n == 1 picks the first form, so zero reads "0 events".
std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Accepts a number in its signed or its unsigned spelling and keeps the same 32 bits either way:
// "-1" and "4294967295" both store -1. When the result is false, *uin has not been touched.
bool ParseUin(const std::string& text, int32_t* uin) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  // A lone "-" leaves no digits and is refused. The limit of ten characters also keeps the value
  // below 10^10, which a long long holds, so strtoll cannot overflow and the range test below sees
  // the true value. Leading zeros count towards the ten.
  if (digits.empty() || digits.size() > 10 || !IsAllDigits(digits)) return false;
  const long long v = std::strtoll(digits.c_str(), nullptr, 10);
  // The limit depends on the sign: -2147483648 passes and -2147483649 does not, 4294967295 passes
  // and 4294967296 does not. Beyond these limits the cast to 32 bits would silently turn one
  // number into another.
  if (negative ? v > 2147483648LL : v > 4294967295LL) return false;
  *uin = static_cast<int32_t>(static_cast<uint32_t>(negative ? -v : v));
  return true;
}

// The text is converted before the file system is asked anything, so text that is not UTF-8 ends
// as a usage error with no file looked at. Trouble with the folder or the file gives kExitFailed
// instead.
int RunAdd(FileSystem* fs, const AddOptions& o, Console* console) {
  std::string bytes;
  size_t lossy = 0;
  if (!TextToCodePage(o.text, o.codepage, &bytes, &lossy)) {
    PrintError(console, "", "the text is not UTF-8");
    return kExitUsage;
  }
  // Lost characters are worth a warning but do not stop the add: the converted bytes, replacements
  // included, are what is passed on.
  if (lossy > 0) {
    *console->err << "tovalmere: warning: " << Plural(static_cast<int64_t>(lossy), "character", "characters")
                  << " of the text cannot be kept in code page "
                  << (o.codepage == kAnsiCodePage ? SystemAnsiCodePage() : o.codepage)
                  << " and " << (lossy == 1 ? "is" : "are") << " stored as the nearest or '?'\n";
  }
  // The limit applies to the bytes after conversion, not to the text as typed, so the same text
  // may fit in one code page and be too long in another.
  if (bytes.size() > static_cast<size_t>(kMaxTextLen)) {
    *console->err << "tovalmere: warning: the text is " << bytes.size()
                  << " bytes long; only its first " << kMaxTextLen << " are stored\n";
  }

  const std::string native = NativePath(o.path);
  int32_t kind = 0;
  int64_t size = 0;
  const bool existed = fs->Exists(native);
  // A missing file is no error, because the add can begin a new history; what must exist is its
  // folder. For an existing file, ReadKind fills kind and size, which the kNotHistory case below
  // uses to explain a refusal.
  if (!existed) {
    const std::string folder = FolderOf(o.path, fs->Separator());
    if (!FolderExists(fs, folder)) {
      // A path without a folder part gives an empty folder name, which is shown as "." so that the
      // error still names something.
      PrintError(console, folder.empty() ? "." : folder, "no such folder");
      return kExitFailed;
    }
  } else if (!ReadKind(fs, o.path, console, &kind, &size)) {
    return kExitFailed;
  }

  NewMessage message;
  message.event_class = o.event_class;
  message.sender_uin = o.sender;
  message.time = o.time;
  // The bytes go in uncut even when the warning above was printed; no shortening is done in this
  // function.
  message.text = bytes;
  AddMessageResult result;
  AddMessage(fs, native, message, &result);
  switch (result.outcome) {
    case AddMessageResult::kProtected:
      PrintError(console, o.path, "protected history: left as it was, nothing added");
      return kExitFailed;
    case AddMessageResult::kStored:
      *console->out << o.path << ": message added\n";
      return kExitOk;
    case AddMessageResult::kBegun:
      *console->out << o.path << ": new history begun with the message\n";
      return kExitOk;
    case AddMessageResult::kNotHistory: {
      // Goes by the kind and size read before the add. If they give no reason against the file,
      // the text is empty and the refusal is put down to opening for writing.
      const std::string why = NotHistoryText(kind, size);
      PrintError(console, o.path,
                 why.empty() ? "cannot be opened for writing (read-only?); nothing added" : why);
      return kExitFailed;
    }
    default:
      PrintError(console, o.path, "the message could not be stored; the file is as it was");
      return kExitFailed;
  }
}

// Surveys the history, rewrites it, then surveys the result. The report is drawn from comparing
// the two surveys, as the rewrite itself returns nothing but a status.
int RunSort(FileSystem* fs, const std::string& path, Console* console) {
  std::unique_ptr<BufferedFile> file;
  int32_t kind = 0;
  int64_t size = 0;
  if (!OpenForReading(fs, path, console, &file, &kind, &size)) return kExitFailed;
  const std::string not_history = NotHistoryText(kind, size);
  if (!not_history.empty()) {
    PrintError(console, path, not_history);
    return kExitFailed;
  }
  if (kind == kKindProtected) {
    PrintError(console, path, "protected history: left as it is");
    return kExitFailed;
  }
  Survey before;
  Status s = SurveyHistory(file.get(), false, 0, nullptr, &before, true);
  // The reader is closed here so that this function does not hold the file open while the rewrite
  // works on the same path. The same pointer is filled again for the second survey.
  file.reset();
  if (!s.ok()) {
    PrintError(console, path, "reading failed: " + s.ToString());
    return kExitFailed;
  }
  // All three conditions are needed: a history in perfect order is still rewritten if it has
  // damaged bytes or a cut-short end, since the rewrite is also what leaves those out.
  if (before.order_breaks == 0 && before.damaged_bytes == 0 && !before.cut_short) {
    *console->out << path << ": " << Plural(before.events, "event", "events")
                  << ", already in time order; left as it was\n";
    return kExitOk;
  }

  s = RewriteHistoryInOrder(fs, NativePath(path));
  if (!s.ok()) {
    PrintError(console, path, "could not be rewritten (" + s.ToString() + "); it is as it was");
    return kExitFailed;
  }

  Survey after;
  if (!OpenForReading(fs, path, console, &file, &kind, &size)) return kExitFailed;
  s = SurveyHistory(file.get(), false, 0, nullptr, &after, true);
  // The rewrite mends a lone event out of place by giving it a time between
  // its neighbours rather than moving it: say how many times it changed.
  std::vector<double> old_times = before.times, new_times = after.times;
  // std::set_difference needs both ranges sorted. Copies are sorted, so the times in the two
  // surveys keep their file order.
  std::sort(old_times.begin(), old_times.end());
  std::sort(new_times.begin(), new_times.end());
  std::vector<double> changed;
  // Keeps the new times that have no partner among the old ones. With old times 1, 5, 2, 3 and new
  // times 1, 1.5, 2, 3 the result is just 1.5, so one event was given a new time. An event that
  // was merely moved has its time in both lists and is not counted. Equal times are paired off one
  // by one.
  std::set_difference(new_times.begin(), new_times.end(), old_times.begin(), old_times.end(),
                      std::back_inserter(changed));
  // Put together from clauses that appear only when they apply, for example "a: 4 events rewritten
  // in time order (order breaks: 1); 1 event was given a new time between its neighbours".
  std::ostringstream line;
  line << path << ": " << Plural(after.events, "event", "events") << " rewritten in time order";
  if (before.order_breaks > 0) line << " (order breaks: " << before.order_breaks << ")";
  if (!changed.empty()) {
    line << "; " << Plural(static_cast<int64_t>(changed.size()), "event was", "events were")
         << " given a new time between " << (changed.size() == 1 ? "its" : "their")
         << " neighbours";
  }
  // What was left out has to come from the first survey, as the second one describes the file
  // after the rewrite.
  if (before.damaged_bytes > 0) {
    line << "; " << Plural(before.damaged_bytes, "damaged byte", "damaged bytes") << " left out";
  }
  if (before.cut_short) {
    line << "; the cut-short record at the end (" << before.tail.length << " bytes) left out";
  }
  *console->out << line.str() << '\n';
  // A rewrite that returned success is not enough for exit status 0: the second survey must also
  // read through and find no order breaks.
  if (!s.ok() || after.order_breaks > 0) {
    PrintError(console, path,
               !s.ok() ? "reading the result failed: " + s.ToString()
                       : "still out of time order after the rewrite: " +
                             std::to_string(after.order_breaks) +
                             " order breaks (untimed events count with their fitted "
                             "times, and a time that is no number with none)");
    return kExitFailed;
  }
  return kExitOk;
}

// Names are checked first, then that they differ, then the state of both files. RenumberContact is
// called after all of that, so every early return leaves both histories unchanged. Bad names are
// usage errors; unsuitable files are failures.
int RunRenum(FileSystem* fs, const std::string& file_a, const std::string& file_b,
             Console* console) {
  int32_t contact_a = 0, contact_b = 0;
  for (const std::string* f : {&file_a, &file_b}) {
    // The loop walks over addresses, so this compares which parameter is meant and not its text.
    // Two equal names held in separate strings still fill both slots and are caught by the next
    // check.
    int32_t* contact = f == &file_a ? &contact_a : &contact_b;
    if (!ContactOfPath(*f, fs->Separator(), contact)) {
      // The events are given the number the name holds: no name, no number.
      PrintError(console, *f, "the file name is no contact number");
      return kExitUsage;
    }
  }
  // Compared after NativePath, so spellings which that function makes equal count as one file.
  // Past this point the code relies on having two different files to merge.
  if (NativePath(file_a) == NativePath(file_b)) {
    PrintError(console, file_a, "is both files; name two different ones");
    return kExitUsage;
  }
  // Both files are examined before either is changed; a problem with the second must not come to
  // light after work on the first has begun.
  for (const std::string* f : {&file_a, &file_b}) {
    int32_t kind = 0;
    int64_t size = 0;
    if (!ReadKind(fs, *f, console, &kind, &size)) return kExitFailed;
    const std::string not_history = NotHistoryText(kind, size);
    if (!not_history.empty() || kind == kKindProtected) {
      PrintError(console, *f,
                 (not_history.empty() ? std::string("protected history") : not_history) +
                     "; nothing changed");
      return kExitFailed;
    }
  }

  RenumResult result;
  RenumberContact(fs, NativePath(file_a), NativePath(file_b), &result);
  switch (result.outcome) {
    // Both outcomes count as success and share one line. The number is held as int32_t, and the
    // cast shows it unsigned: a stored -1 is printed as 4294967295.
    case RenumResult::kMerged:
    case RenumResult::kOtherKind:
      *console->out << file_a << ": merged into " << file_b << ", its contact's messages now "
                    << "under number " << static_cast<uint32_t>(contact_b) << '\n';
      return kExitOk;
    case RenumResult::kNoFile:
      PrintError(console, file_a + ", " + file_b,
                 "cannot both be opened for reading and writing (read-only?); nothing changed");
      return kExitFailed;
    // Unlike the other failures here, this one may come after files have been rewritten, so the
    // message does not promise that nothing changed.
    case RenumResult::kOutOfOrder:
      PrintError(console, file_b,
                 "the histories could not be put in time order; the files are as the last "
                 "rewrite left them");
      return kExitFailed;
    default:
      PrintError(console, file_b, "the merged history could not be written; it is as it was");
      return kExitFailed;
  }
}

namespace {

// Prints the merge's report lines as they are made and, for a person
// watching, how many contacts are done on standard error.
class MergeProgress final : public SplicingObserver {
 public:
  explicit MergeProgress(Console* console) : console_(console) {}
  // Wipes a counter still standing, so whatever is printed next starts on an empty line.
  ~MergeProgress() override { Clear(); }

  // Wipes the counter, prints the contact's line, then draws the counter anew below it. The report
  // line is printed whether or not progress is wanted; that setting governs the counter alone.
  void OnContact(const ContactOutcome& contact, size_t done, size_t total) override {
    // Must come before the report line: output and error often share one terminal, and the line
    // would otherwise be appended to the counter.
    Clear();
    *console_->out << SystemTextToUtf8(SplicingLine(contact)) << '\n';
    // The two streams are buffered separately. Without the flush the new counter could reach the
    // terminal ahead of the line it should follow.
    console_->out->flush();
    // Nothing is drawn after the last contact, when done equals total.
    if (console_->progress && done < total) {
      progress_ = "tovalmere: " + std::to_string(done) + " of " + std::to_string(total) +
                  " contacts done";
      *console_->err << progress_ << std::flush;
    }
  }

 private:
  // Returns to the start of the line, covers the old counter with as many spaces as it has
  // characters, and returns again. The counter is plain ASCII, so its size in bytes is its width
  // on screen.
  void Clear() {
    if (progress_.empty()) return;
    *console_->err << '\r' << std::string(progress_.size(), ' ') << '\r' << std::flush;
    progress_.clear();
  }

  Console* console_;
  // The counter now standing on the terminal's line, empty when there is none. Clear relies on it
  // to know whether and how much to wipe.
  std::string progress_;
};

// Gives a folder in the form that Splicing is handed here, ending in the separator; one that is
// already there is not doubled.
std::string WithSeparator(FileSystem* fs, const std::string& folder) {
  std::string native = NativePath(folder);
  if (native.empty() || native.back() != fs->Separator()) native += fs->Separator();
  return native;
}

}  // namespace

int RunMerge(FileSystem* fs, const std::string& source, const std::string& target,
             Console* console) {
  for (const std::string* folder : {&source, &target}) {
    if (!FolderExists(fs, *folder)) {
      PrintError(console, *folder, "no such folder");
      return kExitFailed;
    }
  }
  SplicingResult result;
  {
    // Lives in its own block so that its destructor wipes the counter before the totals or an
    // error are printed.
    MergeProgress progress(console);
    Splicing(fs, WithSeparator(fs, source), WithSeparator(fs, target), &result, &progress);
  }
  const SplicingCounts& counts = result.counts;
  switch (result.outcome) {
    case SplicingResult::kNoSource:
      PrintError(console, source, "cannot be listed");
      return kExitFailed;
    case SplicingResult::kNoTarget:
      PrintError(console, target, "cannot be listed");
      return kExitFailed;
    // The remaining outcomes go on to the totals, kNoHistory among them: it is reported after the
    // line of counts.
    default:
      break;
  }
  *console->out << "contacts: " << counts.copied << " copied, " << counts.merged << " merged, "
                << counts.identical << " identical, " << counts.protected_files
                << " protected, " << counts.failed << " failed; messages: " << counts.added
                << " added, " << counts.filtered << " filtered\n";
  if (result.outcome == SplicingResult::kNoHistory) {
    PrintError(console, source, "no history file in the folder; nothing merged");
    return kExitFailed;
  }
  // A single failed contact fails the command, even though others may have been merged. Protected
  // files are counted apart and do not change the exit status.
  return counts.failed == 0 ? kExitOk : kExitFailed;
}

// Files done of total on standard error, for a person watching.
class JimmProgress final : public JimmObserver {
 public:
  explicit JimmProgress(Console* console) : console_(console) {}
  ~JimmProgress() override { Clear(); }

  // Draws the counter and nothing else; RunJimm prints the lines about the files itself once the
  // conversion is over.
  void OnFile(const JimmFileOutcome&, size_t done, size_t total) override {
    if (!console_->progress) return;
    Clear();
    if (done < total) {
      progress_ = "tovalmere: " + std::to_string(done) + " of " + std::to_string(total) +
                  " files done";
      *console_->err << progress_ << std::flush;
    }
  }

  void Clear() {
    if (progress_.empty()) return;
    *console_->err << '\r' << std::string(progress_.size(), ' ') << '\r' << std::flush;
    progress_.clear();
  }

 private:
  Console* console_;
  std::string progress_;
};

// Converts the whole folder first and reports afterwards from the collected result. Exit status 0
// takes at least one file, and all of them converted.
int RunJimm(FileSystem* fs, const JimmOptions& o, Console* console) {
  if (!FolderExists(fs, o.folder)) {
    PrintError(console, o.folder, "no such folder");
    return kExitFailed;
  }
  std::string folder = NativePath(o.folder);
  if (folder.back() != fs->Separator()) folder += fs->Separator();
  JimmResult result;
  {
    // The block ends the observer, and with it the counter, before the report begins.
    JimmProgress progress(console);
    ConvertJimmFolder(fs, o.owner, folder, o.codepage, &result, &progress);
  }

  // The report's lines, as people read them; anything but a converted file
  // is a failure of the whole.
  bool all_converted = true;
  // Needed for the empty case: with no files the loop below does not run and all_converted stays
  // true, so this flag is what turns an empty folder into a failure.
  bool any = false;
  if (result.found == 0) {
    *console->out << "Not found Jimm files\n";
  } else {
    *console->out << "Find files: " << result.found << '\n';
  }
  for (const JimmFileOutcome& file : result.files) {
    *console->out << SystemTextToUtf8(JimmLine(file)) << '\n';
    if (file.kind == JimmFileOutcome::kConverted) {
      any = true;
    } else {
      all_converted = false;
    }
  }
  return any && all_converted ? kExitOk : kExitFailed;
}

}  // namespace tovalmere
