// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/power_loss_sweep.h"

#include <cstring>
#include <map>

#include "history/hist_event.h"
#include "history/scramble.h"

namespace tovalmere {
namespace test {

namespace {

// Finds out whether an operation survives a power cut at any of its steps. SweepPowerLoss runs the
// operation once undisturbed to learn its steps and its result, then repeats it from the same
// fixture with the power cut at each step in turn and once after the last. Checker works out from
// the fixture and the undisturbed run what each file may hold and which messages must survive, and
// measures every possible disk against that. Where files were left behind it also starts further
// runs on that disk. All findings gather in one PowerLossReport.
bool EndsWith(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Takes a bare name without its folder. "123" is a history and "123.tmp" is not, so a message that
// survives only in a working file does not count as kept.
bool IsHistoryName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

DiskImage WithoutWorkingFiles(const DiskImage& image) {
  DiskImage out = image;
  // The loop header has no increment: erase already returns the next entry, and stepping again
  // would skip one.
  for (auto it = out.files.begin(); it != out.files.end();) {
    it = IsWorkingFile(it->first) ? out.files.erase(it) : std::next(it);
  }
  return out;
}

// What may stand under one name after a cut.
struct Allowed {
  // May hold the same bytes twice, as when the run left a file alone; it is only searched for a
  // match.
  std::vector<std::string> bytes;
  bool may_be_missing = false;
  // Where the clean run added bytes at the end of the old file in place:
  // the old bytes, and how long the file may then be.
  const std::string* grown_from = nullptr;
  size_t grown_to = 0;
};

// True when no record begins anywhere in bytes from offset from on, not
// even one cut short: no reader takes anything there for an event, and
// bytes added later cannot make one.
bool NoRecordFrom(const std::string& bytes, size_t from) {
  // Tries every byte offset, since a torn write can put a marker anywhere; memcpy is used because
  // such offsets need not be aligned for an int32_t.
  for (size_t at = from; at + sizeof(int32_t) <= bytes.size(); ++at) {
    int32_t marker;
    std::memcpy(&marker, bytes.data() + at, sizeof marker);
    if (marker == kMarker) return false;
  }
  return true;
}

// The old bytes followed by part of what was added, in which no record
// begins: a record added in place and cut off by the power.
bool IsCutOffGrowth(const Allowed& allowed, const std::string& bytes) {
  // With 10 old bytes and 50 after the clean run, a file of 11 to 50 bytes passes if its first 10
  // are the old ones and no marker stands in the rest. Exactly 10 bytes is the old content, which
  // the list of allowed bytes already covers.
  const std::string* old = allowed.grown_from;
  return old != nullptr && bytes.size() > old->size() &&
         bytes.size() <= allowed.grown_to &&
         bytes.compare(0, old->size(), *old) == 0 &&
         NoRecordFrom(bytes, old->size());
}

std::map<std::string, Allowed> AllowedFiles(
    const DiskImage& before, const DiskImage& clean,
    const std::vector<std::pair<std::string, std::string>>& placed) {
  std::map<std::string, Allowed> allowed;
  for (const DiskImage* image : {&before, &clean}) {
    for (const auto& [path, file] : image->files)
      allowed[path].bytes.push_back(file.bytes);
  }
  // Admits contents in between: when a run replaces h by "m" and then by "n", a cut may leave "m",
  // which neither the fixture nor the final state holds.
  for (const auto& [path, bytes] : placed) allowed[path].bytes.push_back(bytes);
  for (auto it = allowed.begin(); it != allowed.end();) {
    if (IsWorkingFile(it->first)) {
      it = allowed.erase(it);
      continue;
    }
    auto was = before.files.find(it->first), is = clean.files.find(it->first);
    // Only a file present both before and after must be there in every state. One that the run
    // makes or removes, or that only a Replace produced for a while, may be absent.
    it->second.may_be_missing =
        was == before.files.end() || is == clean.files.end();
    if (!it->second.may_be_missing) {
      const std::string& old = was->second.bytes;
      const std::string& now = is->second.bytes;
      if (now.size() > old.size() && now.compare(0, old.size(), old) == 0) {
        // Points into before, not into a copy, so that image must outlive the map. Checker meets
        // this by keeping a reference to the same image.
        it->second.grown_from = &old;
        it->second.grown_to = now.size();
      }
    }
    ++it;
  }
  return allowed;
}

std::string Size(const DiskImage& image, const std::string& path) {
  auto it = image.files.find(path);
  return it == image.files.end()
             ? "missing"
             : std::to_string(it->second.bytes.size()) + " bytes";
}

// The first file (working files aside) that differs between a and b.
std::string FirstDifference(const DiskImage& a, const DiskImage& b) {
  std::set<std::string> paths;
  for (const auto& entry : a.files) paths.insert(entry.first);
  for (const auto& entry : b.files) paths.insert(entry.first);
  for (const std::string& path : paths) {
    if (IsWorkingFile(path)) continue;
    auto x = a.files.find(path), y = b.files.find(path);
    const bool in_a = x != a.files.end(), in_b = y != b.files.end();
    // When the first test is false the path is in both images or in neither, and in_a then rules
    // out neither, so both iterators can be followed. Only bytes are compared; stamps and the
    // read-only flag are not.
    if (in_a != in_b || (in_a && x->second.bytes != y->second.bytes))
      return path;
  }
  return "";
}

// Whether name is a backup's: path + ".bak" and digits; *of is path.
bool IsBackupName(const std::string& name, std::string* of) {
  // "h.bak" and "h.bak12" both give "h", while "h.bak1x" is no backup. The search runs from the
  // end, so "h.bak.bak2" is a backup of "h.bak".
  const size_t at = name.rfind(".bak");
  if (at == std::string::npos || at == 0) return false;
  for (size_t i = at + 4; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  *of = name.substr(0, at);
  return true;
}

bool HasBackup(const DiskImage& image) {
  std::string of;
  for (const auto& entry : image.files) {
    if (IsBackupName(entry.first, &of)) return true;
  }
  return false;
}

// Keeps references to both images, the options and the report, all of which must outlive it. What
// is allowed and required is worked out once, in the constructor, and serves every state.
class Checker {
 public:
  Checker(Durability durability, const DiskImage& before,
          const DiskImage& clean,
          const std::vector<std::pair<std::string, std::string>>& placed,
          const PowerLossOptions& options, PowerLossReport* report)
      : durability_(durability),
        before_(before),
        clean_(clean),
        allowed_(AllowedFiles(before, clean, placed)),
        options_(options),
        report_(report) {
    const std::set<std::string> old = MessagesOf(before),
                                kept = MessagesOf(clean);
    // With messages a and b before and b and c after, only b is required: the run itself drops a,
    // and c may not have been written yet when the power goes.
    for (const std::string& m : old) {
      if (kept.count(m)) required_.insert(m);
    }
  }

  // Goes on after a failure, so one state can add several entries to the report.
  void Check(int step, const std::string& what, const DiskImage& image) {
    ++report_->states;
    const std::string where =
        "power cut at step " + std::to_string(step) + " (" + what + ")";
    auto fail = [&](Rule rule, const std::string& path,
                    const std::string& detail) {
      report_->failures.push_back({rule, path, step,
                                   where + ": " + detail +
                                       "\n  the disk then holds:\n" +
                                       Describe(image)});
    };
    for (const auto& [path, allowed] : allowed_) {
      auto it = image.files.find(path);
      if (it == image.files.end()) {
        if (!allowed.may_be_missing)
          fail(Rule::kContent, path, path + " is missing");
        continue;
      }
      bool ok = false;
      for (const std::string& bytes : allowed.bytes)
        ok = ok || bytes == it->second.bytes;
      ok = ok || IsCutOffGrowth(allowed, it->second.bytes);
      if (!ok) {
        fail(Rule::kContent, path,
             path + " holds " + Size(image, path) +
                 ", neither its old content (" + Size(before_, path) +
                 ") nor its new one (" + Size(clean_, path) + ")");
      }
    }
    // The loop above looks only at paths it knows. This one catches a name that was in neither
    // image and was never the target of a Replace.
    for (const auto& entry : image.files) {
      if (!IsWorkingFile(entry.first) && allowed_.count(entry.first) == 0) {
        fail(Rule::kContent, entry.first,
             entry.first + " appeared, which no run left there");
      }
    }
    // A message may turn up in any history, not just the one it came from, so an operation that
    // moves messages between files passes.
    const std::set<std::string> now = MessagesOf(image);
    for (const std::string& m : required_) {
      if (now.count(m) == 0)
        fail(Rule::kMessage, m, "the message \"" + m + "\" is in no history");
    }
    const DiskImage stripped = WithoutWorkingFiles(image);
    // A rerun is worth its cost only where the cut left a working file or a backup is present, as
    // those are what CheckRerun looks at.
    if (!options_.next_runs.empty() &&
        (stripped.files.size() != image.files.size() || HasBackup(image))) {
      CheckRerun(image, fail);
    }
    // With no working file in the image, both starting points below would be the same.
    if (stripped.files.size() == image.files.size()) return;
    for (size_t i = 0; i < options_.next_runs.size(); ++i) {
      MemFileSystem with(durability_), without(durability_);
      with.Load(image);
      without.Load(stripped);
      const std::string a = options_.next_runs[i](&with);
      const std::string b = options_.next_runs[i](&without);
      const std::string path = FirstDifference(with.Live(), without.Live());
      // The outcome is compared as well as the files, since a leftover can change what a run
      // reports without changing what it writes. The path is then empty.
      if (!path.empty() || a != b) {
        fail(Rule::kLeftover, path,
             "next run " + std::to_string(i) + " gives " + path + " " +
                 Size(with.Live(), path) + " (\"" + a +
                 "\") with the working files left behind, " +
                 Size(without.Live(), path) + " (\"" + b + "\") without them");
      }
    }
  }

  // Runs the operation again on image and checks what kRerun says.
  template <typename Fail>
  void CheckRerun(const DiskImage& image, const Fail& fail) {
    // The first of next_runs has to be the operation itself, and the caller makes sure that there
    // is one.
    MemFileSystem again(durability_);
    again.Load(image);
    const std::string outcome = options_.next_runs[0](&again);
    const DiskImage after = again.Live();
    std::map<std::string, std::vector<std::string>> backups;  // of -> names
    for (const auto& [path, file] : after.files) {
      std::string of;
      if (IsWorkingFile(path) && image.files.count(path) != 0) {
        fail(Rule::kRerun, path,
             "the rerun (\"" + outcome + "\") left " + path +
                 ", a working file the cut left");
      } else if (IsBackupName(path, &of)) {
        // Each backup is compared with the earlier ones of the same file and joins the list only
        // afterwards, so it never meets itself. Three equal backups give three failures.
        for (const std::string& other : backups[of]) {
          if (after.files.at(other).bytes == file.bytes) {
            fail(Rule::kRerun, path,
                 "the rerun (\"" + outcome + "\") left " + path + " and " +
                     other + " with the same bytes");
          }
        }
        backups[of].push_back(path);
      }
    }
  }

 private:
  const Durability durability_;
  const DiskImage& before_;
  const DiskImage& clean_;
  const std::map<std::string, Allowed> allowed_;
  const PowerLossOptions& options_;
  PowerLossReport* const report_;
  std::set<std::string> required_;
};

}  // namespace

const char* RuleName(Rule rule) {
  switch (rule) {
    case Rule::kContent:
      return "content";
    case Rule::kMessage:
      return "message";
    case Rule::kLeftover:
      return "leftover";
    case Rule::kRerun:
      return "rerun";
  }
  return "?";
}

bool IsWorkingFile(const std::string& path) {
  return EndsWith(path, ".tmp") || EndsWith(path, ".ttt");
}

std::set<std::string> MessagesOf(const DiskImage& image) {
  std::set<std::string> messages;
  for (const auto& [path, file] : image.files) {
    if (!IsHistoryName(NameOf(path, image.separator))) continue;
    const std::string& b = file.bytes;
    size_t at = 0;
    // The subtraction cannot wrap, because at moves on only over a record found to lie wholly
    // within the bytes.
    while (b.size() - at >= kEventHeadSize) {
      THistEvent e;
      std::memcpy(&e, b.data() + at, kEventHeadSize);
      // Reading ends at the first record that is damaged or cut short, and whatever follows it in
      // the file does not count. The range test comes before the cast, so a negative length is not
      // turned into a huge one.
      if (e.Marker != kMarker || !TextLenInRange(e.TextLen) ||
          b.size() - at - kEventHeadSize < static_cast<size_t>(e.TextLen)) {
        break;
      }
      std::string text =
          b.substr(at + kEventHeadSize, static_cast<size_t>(e.TextLen));
      UnscrambleText(&text[0], text.size(), e.SenderUin);
      // The key is class and text, "1:hi" for instance. Equal ones fall together, so the set tells
      // whether a message survives, not how often.
      messages.insert(std::to_string(e.EventClass) + ":" + text);
      at += kEventHeadSize + static_cast<size_t>(e.TextLen);
    }
  }
  return messages;
}

PowerLossReport SweepPowerLoss(Durability durability, const DiskImage& fixture,
                               const Run& op, const PowerLossOptions& options) {
  PowerLossReport report;
  MemFileSystem fs(durability);
  fs.Load(fixture);
  report.clean_outcome = op(&fs);
  report.steps = fs.steps();
  report.clean_log = fs.log();
  const DiskImage clean = fs.Live();
  // auto drops the reference and makes a copy. This and the clean image must be taken now, as the
  // same fs is loaded and run again below.
  const auto placed = fs.placed();

  Checker checker(durability, fixture, clean, placed, options, &report);
  // With three steps n runs from 1 to 4. The fourth run completes, and its states show what is
  // lost when the power goes right afterwards, with changes still in the caches.
  for (int n = 1; n <= report.steps + 1; ++n) {
    fs.Load(fixture);
    fs.CutPowerAt(n);
    // The outcome is dropped: a run whose power was cut may well fail, and only the disk it leaves
    // is judged.
    op(&fs);
    std::string what = "after the last step";
    if (n <= report.steps) {
      what = report.clean_log[static_cast<size_t>(n - 1)];
      // The steps must come out the same on every run. If this one ended before step n, its states
      // would be reported under a step it never reached, so they are not checked.
      if (!fs.power_lost()) {
        report.failures.push_back(
            {Rule::kContent, "", n,
             "the operation took fewer steps than its clean run"});
        continue;
      }
    }
    for (const DiskImage& image : fs.CrashImages(options.states_per_step)) {
      checker.Check(n, what, image);
    }
  }
  return report;
}

}  // namespace test
}  // namespace tovalmere
