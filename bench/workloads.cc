// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "workloads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "sqlite_workloads.h"
#include "exports/outcomes.h"
#include "history/event_reader.h"
#include "history/probe.h"
#include "history/rewrite.h"
#include "jimm/jimm_to_quarn.h"
#include "ops/add_message.h"
#include "ops/merge_history_files.h"
#include "ops/splicing.h"
#include "platform/buffered_file.h"
#include "platform/file_system.h"

namespace tovalmere {
namespace bench {

namespace {

FileSystem* Fs() { return DefaultFileSystem(); }

// Megabytes here are decimal and rounded for titles only: 97,400,000 bytes become "97 MB", and
// anything under half a million bytes shows as "0 MB".
std::string Megabytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// The sizes are read when a workload is set up, not when it runs, so the generated data must be on
// disk before the suite is made. The sums go into titles alone.
int64_t BytesOf(const std::vector<std::string>& files) {
  int64_t sum = 0;
  for (const std::string& f : files) sum += FileSize(f);
  return sum;
}

// Gives full paths for the bare names that FilesIn returns. The list is taken once, at set-up; a
// file that comes into the folder later is not part of the copy.
std::vector<std::string> PathsIn(const std::string& folder) {
  std::vector<std::string> paths;
  for (const std::string& name : FilesIn(folder))
    paths.push_back(folder + "/" + name);
  return paths;
}

// How the reference treats the copy of one input.
enum class Output {
  kNew,      // a file made anew, as an operation makes a new history
  kReplace,  // written over the copy of the run before, as an operation
             // puts a new history in the place of an old one: the file
             // system frees the old blocks in both
};

// When the copy makes its files durable.
enum class Sync {
  kNone,      // left in the page cache
  kEachFile,  // each file flushed (fsync) before it is closed, as the
              // library does with every file it writes
  kOnce,      // all flushed once, after the last one is written
};

// The reference: every input copied, in 1 MiB blocks, to a file of its
// own, made durable as sync says.
Task CopyOf(const std::vector<std::string>& inputs, Output kind,
            const std::string& out, Sync sync,
            const std::vector<std::string>& replaced_inputs = {}) {
  // The inputs come first and the replaced ones after them, and a file's place in this list is the
  // name of its output: with 3 inputs and 2 replaced ones the outputs are 0 to 4, and 3 and 4 are
  // written over. prepare and run both count on this order, so it must be the same in all and
  // paths.
  std::vector<std::pair<std::string, Output>> all;
  for (const std::string& p : inputs) all.emplace_back(p, kind);
  for (const std::string& p : replaced_inputs)
    all.emplace_back(p, Output::kReplace);
  std::vector<std::string> paths;
  for (const auto& a : all) paths.push_back(a.first);
  Task t;
  t.title = std::string(sync == Sync::kEachFile ? "copy+fsync" : "copy") +
            " of " + Megabytes(BytesOf(paths));
  if (all.size() > 1) t.title += " (" + std::to_string(all.size()) + " files)";
  t.prepare = [all, out] {
    MakeFolders(out);
    // Only the kNew outputs are removed. A kReplace output stays from the run before, so that the
    // copy meets old blocks to free; the untimed warm-up run is what first makes it. Removing it
    // here would turn the replacement into a new file and change what is timed.
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].second == Output::kNew)
        RemoveTree(out + "/" + std::to_string(i));
    }
    // Preparation is not timed, but the writes and deletions it leaves behind would be flushed
    // during the timed run. Syncing here keeps their cost out of the figure.
    SyncAll();
  };
  // The task runs long after CopyOf has returned, so it holds its own copies of the paths and of
  // the folder. References to the arguments would dangle.
  t.run = [paths, out, sync] {
    for (size_t i = 0; i < paths.size(); ++i) {
      CopyFileBlocks(paths[i], out + "/" + std::to_string(i),
                     sync == Sync::kEachFile);
    }
    // The flushes start only after every file has been written, which is the difference from
    // kEachFile, where each copy waits for the disk before the next begins. The flushes are within
    // the timed run.
    if (sync == Sync::kOnce) {
      for (size_t i = 0; i < paths.size(); ++i)
        SyncFile(out + "/" + std::to_string(i));
    }
  };
  return t;
}

// A shorthand for the two commonest cases: true flushes each file before it is closed, false
// leaves everything in the page cache. Since Sync is a scoped enum, it never converts to bool, and
// the two overloads cannot be confused.
Task CopyOf(const std::vector<std::string>& inputs, Output kind,
            const std::string& out, bool durable,
            const std::vector<std::string>& replaced_inputs = {}) {
  return CopyOf(inputs, kind, out, durable ? Sync::kEachFile : Sync::kNone,
                replaced_inputs);
}

// The two copies every workload is shown against besides its reference:
// the copy left in the page cache, and the copy made durable once.
void AddCopies(Comparison* c, const std::vector<std::string>& inputs,
               Output kind, const std::string& out,
               const std::vector<std::string>& replaced_inputs = {}) {
  // The suffixes give each copy a folder of its own. Outputs are named by number, so sharing the
  // folder of the reference would let one task remove or overwrite the files another expects to
  // find.
  c->page_copy =
      CopyOf(inputs, kind, out + "-page", Sync::kNone, replaced_inputs);
  c->durable_once =
      CopyOf(inputs, kind, out + "-once", Sync::kOnce, replaced_inputs);
}

// Puts the work folder back to its state before an operation, as the operations change their
// target in place. keep_times is for workloads in which a pair must look identical by size and
// stamp: without it a restored file would not carry the stamp of its pristine one. The sync keeps
// the cost of restoring out of the timed run.
void RestoreFolder(const std::string& pristine, const std::string& work,
                   bool keep_times = false) {
  MirrorFolder(pristine, work, keep_times);
  SyncAll();
}

// The whole work folder goes, not just the one file, so nothing that an earlier run left beside
// the history can affect the next. The copy itself need not be flushed, since SyncAll follows.
void RestoreFile(const std::string& pristine, const std::string& work_folder,
                 const std::string& name) {
  RemoveTree(work_folder);
  MakeFolders(work_folder);
  CopyFileBlocks(pristine, work_folder + "/" + name, false);
  SyncAll();
}

// The part after the last slash: "work/add/123" gives "123". A path without a slash comes back
// whole, because npos + 1 wraps round to 0.
std::string Name(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// --- the operations -------------------------------------------------------

void RunSplicing(const std::string& source, const std::string& target,
                 int want_copied, int want_merged) {
  // The counts are checked as well as the status, so that a run which skipped contacts cannot pass
  // for a fast one. Identical pairs count towards want_merged, and any failed contact ends the
  // program. The slashes are added because callers pass folders without them.
  SplicingResult result;
  const Status s = Splicing(Fs(), source + "/", target + "/", &result);
  const SplicingCounts& counts = result.counts;
  // A pair may look identical (same size and stamp) and be passed over.
  if (!s.ok() || result.outcome != SplicingResult::kDone ||
      counts.failed != 0 || counts.copied != want_copied ||
      counts.merged + counts.identical != want_merged) {
    Fatal("Splicing: " + s.ToString() + ", " + std::to_string(counts.copied) +
          " copied, " + std::to_string(counts.merged) + " merged, " +
          std::to_string(counts.failed) + " failed:\n" +
          SplicingReport(result).substr(0, 2000));
  }
}

void RunMerge(const std::string& pair, const std::string& target_folder) {
  // Source and target file have the same name, that of the contact, in different folders. The
  // pair's kinds and owners are filled in by hand here, so they must agree with how the pairs were
  // generated.
  const std::string name = "/" + std::to_string(kMergeContact);
  THistPairInfo info{};
  info.KindA = info.KindB = kKindOrdinary;
  info.OwnerUinA = kSourceOwner;
  info.OwnerUinB = kTargetOwner;
  info.OwnersDiffer = true;
  MergeResult result = MergeOk;
  Status s = MergeHistoryFiles(Fs(), pair + "/source" + name,
                               target_folder + name, &info, &result);
  // Both answers are looked at: a call can return an ok status and still give a result other than
  // MergeOk, and a merge that did not happen must not be timed as one.
  if (!s.ok() || result != MergeOk) {
    Fatal("merge of " + pair + ": " + s.ToString() + ", result " +
          std::to_string(result));
  }
}

// The file is rewritten where it lies, so the next run would find it in order already. Callers
// must restore it first to time the same work again.
void RunRewrite(const std::string& path) {
  Status s = RewriteHistoryInOrder(Fs(), path);
  if (!s.ok()) Fatal("rewrite: " + s.ToString());
}

// Reads to the end and returns how many events came out. Nothing is compared here: a history that
// stops early without an error shows only as a wrong count, which the caller has to check.
int64_t ReadAllEvents(const std::string& path) {
  BufferedReader file;
  Status s = BufferedReader::OpenExisting(Fs(), path, &file);
  if (!s.ok()) Fatal(s.ToString());
  EventReader reader(&file, EventReader::Options());
  Event event;
  int64_t events = 0;
  while (reader.Next(&event)) ++events;
  if (!file.Close().ok()) Fatal("read of " + path + " failed");
  return events;
}

// --- the workloads ----------------------------------------------------------

constexpr char kSplicingTarget[] = "splicing-target";
// These folder names are the only link between a memory check and its child process: the parent
// restores the folder under this name, and RunChildOperation, in another process, works on it.
// Both sides must use the same constant.
constexpr char kSplicingTargetSmall[] = "splicing-target-small";

// Splices one account into a copy of another that shares half its contacts. The time is held
// against a flushed copy of the files of both accounts, and the peak memory of the small accounts
// against that of the large ones.
void AddSplicing(const Layout& layout, const DataSizes& sizes, Suite* suite) {
  const std::string source = layout.Accounts(true, true);
  const std::string target = layout.Accounts(true, false);
  const std::string work = layout.Work(kSplicingTarget);
  // With 61 contacts 30 are shared and 31 are new to the target, so the odd one counts as copied.
  // RunChildOperation splits the count in the same way and must stay in step.
  const int shared = sizes.contacts / 2;
  Comparison c;
  c.id = "1";
  c.subject.title = "Splicing, 2 folders of " + std::to_string(sizes.contacts) +
                    " contacts, " + Megabytes(sizes.account_bytes) + " each";
  // Every run needs the target restored, because splicing fills it: a second run on the same
  // folder would find no new contacts and fail the count of copied ones.
  c.subject.prepare = [target, work] { RestoreFolder(target, work); };
  c.subject.run = [source, work, shared, sizes] {
    RunSplicing(source, work, sizes.contacts - shared, shared);
  };
  // The source's files go to new ones (as copied contacts do), the
  // target's over old ones (as merged contacts do).
  c.reference = CopyOf(PathsIn(source), Output::kNew, layout.Work("copy-1"),
                       true, PathsIn(target));
  AddCopies(&c, PathsIn(source), Output::kNew, layout.Work("copy-1"),
            PathsIn(target));
  c.limit = 1.5;
  c.durable_once_limit = 1.15;
  suite->comparisons.push_back(std::move(c));

  MemoryCheck m;
  m.id = "M1";
  m.title = "Splicing peak memory, inputs " +
            Megabytes(sizes.small_account_bytes) + " -> " +
            Megabytes(sizes.account_bytes) + " per folder";
  // Both folders are restored each time, although one child uses only one of them. The preparation
  // is repeated before the second child, so neither sees what the other did.
  m.prepare = [layout] {
    RestoreFolder(layout.Accounts(false, false),
                  layout.Work(kSplicingTargetSmall));
    RestoreFolder(layout.Accounts(true, false), layout.Work(kSplicingTarget));
  };
  m.child_small = "splicing-small";
  m.child_large = "splicing-large";
  // The limit is on the growth from the small to the large input, 1,048,576 bytes. Memory that
  // rises with the size of the account would break it, while a fixed buffer of any size would not.
  m.limit_bytes = 1 << 20;
  m.limit_text = "growth < 1 MiB";
  suite->memory.push_back(std::move(m));
}

// The cost of a Splicing call grows with its contacts alone: the same
// contacts in one call and in parts of a twentieth cost the same.
void AddManyContacts(const Layout& layout, const DataSizes& sizes,
                     Suite* suite) {
  // Rounded down to a multiple of kManyParts, so that the parts together hold exactly the contacts
  // of the one call. With 20 parts, 10,010 contacts would give parts of 500 and 10,000 in all.
  const int all = sizes.many_contacts / kManyParts * kManyParts;
  const int part = all / kManyParts;
  const std::string work = layout.Work("many");
  Comparison c;
  c.id = "1b";
  c.subject.title =
      "Splicing of " + std::to_string(all) + " small contacts (half new)";
  // The other half is in the target already, with the same bytes and stamp.
  c.subject.prepare = [layout, work] {
    RestoreFolder(layout.Many("target"), work, true);
  };
  // Within a part every other contact is new, the odd one included: a part of 7 has 4 new and 3
  // shared. The expected counts are worked out for one part and then multiplied, as halving the
  // total would be off when the parts are odd.
  c.subject.run = [layout, work, part] {
    RunSplicing(layout.Many("source"), work, (part + 1) / 2 * kManyParts,
                part / 2 * kManyParts);
  };
  c.reference.title =
      std::to_string(kManyParts) + " times " + std::to_string(part);
  // Each part gets its own target folder, "many-0", "many-1" and so on, beside the subject's
  // "many". MirrorFolder is called directly so that one sync at the end serves all parts.
  c.reference.prepare = [layout, work] {
    for (int i = 0; i < kManyParts; ++i) {
      const std::string p = "-" + std::to_string(i);
      MirrorFolder(layout.Many("target" + p), work + p, true);
    }
    SyncAll();
  };
  c.reference.run = [layout, work, part] {
    for (int i = 0; i < kManyParts; ++i) {
      const std::string p = "-" + std::to_string(i);
      RunSplicing(layout.Many("source" + p), work + p, (part + 1) / 2,
                  part / 2);
    }
  };
  AddCopies(&c, PathsIn(layout.Many("source")), Output::kNew,
            layout.Work("copy-1b"));
  c.limit = 1.3;
  // This is a ceiling, not a demand: the program takes the smaller of this and --repetitions. With
  // --repetitions=3 it runs 3 times, with 20 it runs 5 times.
  c.repetitions = 5;  // 10,000 synced copies a run: the disk drifts by a third
  suite->comparisons.push_back(std::move(c));
}

// Stores one message at a time that lies within the history, so the rest of the file has to move.
// That is why the reference is a copy written over an old file and not an append.
void AddAddMessage(const Layout& layout, const DataFacts& facts, Suite* suite) {
  const std::string pristine = layout.AddHistory();
  const std::string folder = layout.Work("add");
  const std::string name = Name(pristine);
  const std::string path = folder + "/" + name;
  const double time = facts.add_time;
  Comparison c;
  c.id = "2";
  c.subject.title = "AddMessage into the middle of a " +
                    Megabytes(FileSize(pristine)) + " history";
  c.subject.prepare = [pristine, folder, name] {
    RestoreFile(pristine, folder, name);
  };
  c.subject.run = [path, time] {
    const std::string text =
        "A message of about the length that most messages have, or so.";
    NewMessage message;
    message.sender_uin = kAddContact;
    message.time = time;
    message.text = text;
    AddMessageResult result;
    const Status s = AddMessage(Fs(), path, message, &result);
    // Only kStored is accepted. Any other outcome would mean that the timed call did less than
    // insert a message.
    if (result.outcome != AddMessageResult::kStored)
      Fatal("AddMessage: " + s.ToString());
  };
  c.reference =
      CopyOf({pristine}, Output::kReplace, layout.Work("copy-2"), true);
  AddCopies(&c, {pristine}, Output::kReplace, layout.Work("copy-2"));
  c.limit = 1.5;
  suite->comparisons.push_back(std::move(c));
}

// Later than every generated event (the year 9839), a minute apart.
double NewLastTime(int k) { return 2900000.0 + k / 1440.0; }

// Shared by the single append and the thousand. The time must be later than everything in the
// history, messages of earlier calls included, or the call would not be an append.
void AddLastMessage(const std::string& path, int32_t contact, double time) {
  NewMessage message;
  message.sender_uin = contact;
  message.time = time;
  message.text = "A new message, later than all.";  // 37 + 30 bytes
  // As the exports call it: with what earlier calls proved.
  AddMessageOptions options;
  options.cache = ProcessCleanHistoryCache();
  AddMessageResult result;
  const Status s = AddMessage(Fs(), path, message, options, &result);
  // Checks how the message was stored, not only that it was. A call that fell back to writing the
  // whole history would succeed too, but it would time the very copy that this workload is meant
  // to show as saved.
  if (!result.appended) Fatal("AddMessage did not append: " + s.ToString());
}

void AddAppend(const Layout& layout, Suite* suite) {
  const std::string pristine = layout.CleanAddHistory();
  const std::string folder = layout.Work("add-last");
  const std::string name = Name(pristine);
  const std::string path = folder + "/" + name;
  Comparison c;
  c.id = "2a";
  c.subject.title = "AddMessage, a new last message, clean " +
                    Megabytes(FileSize(pristine)) + " history";
  c.subject.prepare = [pristine, folder, name] {
    RestoreFile(pristine, folder, name);
  };
  // NewLastTime(0) serves every run because the history is restored in between. Without that the
  // second run would add a message at the time of one already there.
  c.subject.run = [path] { AddLastMessage(path, kAddContact, NewLastTime(0)); };
  // What it is held to: what the copy it saves costs.
  c.reference = CopyOf({pristine}, Output::kNew, layout.Work("copy-2a"), true);
  AddCopies(&c, {pristine}, Output::kNew, layout.Work("copy-2a"));
  // Below 1 on purpose: the append may take at most a quarter of the time of a flushed copy of the
  // same history. If the copy takes 400 ms, the append has 100 ms.
  c.limit = 0.25;
  suite->comparisons.push_back(std::move(c));
}

// The same record appended to a file and flushed, with nothing checked:
// what storing a message in place costs at the least.
void BareAppend(const std::string& path, const std::string& record) {
  // Without O_CREAT the file must exist already, so a wrong path fails instead of growing a new
  // file. A short write counts as a failure too; it is not continued, as the bare cost of one
  // write and one fsync is what is wanted.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0 ||
      ::write(fd, record.data(), record.size()) !=
          static_cast<ssize_t>(record.size()) ||
      ::fsync(fd) != 0 || ::close(fd) != 0) {
    Fatal("cannot append to " + path);
  }
}

void AddManyAppends(const Layout& layout, Suite* suite) {
  constexpr int kCalls = 1000;
  const std::string pristine = layout.AppendFolder();
  const std::string work = layout.Work("append");
  const std::vector<std::string> inputs = PathsIn(pristine);
  Comparison c;
  c.id = "2b";
  c.subject.title = std::to_string(kCalls) +
                    " AddMessage calls, new last messages, " +
                    std::to_string(kAppendHistories) + " histories of " +
                    Megabytes(BytesOf(inputs) / kAppendHistories);
  c.subject.prepare = [pristine, work] { RestoreFolder(pristine, work); };
  c.subject.run = [work] {
    // The calls go round the histories in turn, so call kAppendHistories comes back to the first
    // one. As the time grows by a minute with each call, every message is later than the one
    // before it in the same history. The last of the 1000 lies 999 minutes after the first.
    for (int i = 0; i < kCalls; ++i) {
      const int32_t contact = AppendContact(i % kAppendHistories);
      AddLastMessage(work + "/" + std::to_string(contact), contact,
                     NewLastTime(i));
    }
  };
  c.reference.title = std::to_string(kCalls) + " appends+fsync of 67 bytes";
  // Subject and reference append to the same work folder, so each must restore it first. The
  // reference leaves records of plain 'r' characters, which are no messages, at the end of the
  // histories.
  c.reference.prepare = c.subject.prepare;
  c.reference.run = [work] {
    // As long as the record that AddLastMessage adds, 37 + 30 bytes. Changing the text there means
    // changing this number and the title.
    const std::string record(67, 'r');
    for (int i = 0; i < kCalls; ++i) {
      BareAppend(
          work + "/" + std::to_string(AppendContact(i % kAppendHistories)),
          record);
    }
  };
  AddCopies(&c, inputs, Output::kNew, layout.Work("copy-2b"));
  c.limit = 1.5;
  suite->comparisons.push_back(std::move(c));
}

// One merge of the pair of the given name and size. All these tasks share one work folder, which
// is sound only because each restores its target before its run. The pair's source is read where
// it was generated and is not restored.
Task MergeTask(const Layout& layout, const std::string& name,
               const std::string& size, const std::string& title) {
  const std::string pair = layout.MergePair(name, size);
  const std::string work = layout.Work("merge-target");
  Task t;
  t.title = title;
  t.prepare = [pair, work] { RestoreFolder(pair + "/target", work); };
  t.run = [pair, work] { RunMerge(pair, work); };
  return t;
}

void AddMerges(const Layout& layout, const DataSizes& sizes, Suite* suite) {
  // Labels for titles only, cut down to whole thousands. The doubling is done before the division,
  // so 1,500 events show as "1k" and "3k", not "1k" and "2k".
  const std::string n = std::to_string(sizes.merge_events / 1000) + "k";
  const std::string n2 = std::to_string(2 * sizes.merge_events / 1000) + "k";
  const std::string run = std::to_string(sizes.untimed_run / 1000) + "k";
  const std::string files = " events per file";
  const std::string file = "/" + std::to_string(kMergeContact);
  // The copies of the larger pair's two files.
  auto copies = [&layout, &file](Comparison* c, const std::string& kind) {
    const std::string pair = layout.MergePair(kind, "2n");
    AddCopies(c, {pair + "/source" + file}, Output::kNew, layout.Work("copy-3"),
              {pair + "/target" + file});
  };
  {
    // Both merges are of the same size and differ only in the kind of events, so the ratio is the
    // extra cost of a long untimed run.
    Comparison c;
    c.id = "3a";
    c.subject =
        MergeTask(layout, "run", "2n",
                  "merge, " + n2 + files + ", " + run + " untimed in a row");
    c.reference = MergeTask(layout, "ordinary", "2n", "the same, all ordinary");
    copies(&c, "run");
    c.limit = 2;
    suite->comparisons.push_back(std::move(c));
  }
  {
    Comparison c;
    c.id = "3b";
    c.subject = MergeTask(layout, "ordinary", "2n",
                          "merge, " + n2 + files + ", ordinary");
    c.reference = MergeTask(layout, "ordinary", "n", "merge, " + n + files);
    copies(&c, "ordinary");
    // The same merge at twice the size: a cost that grows linearly gives a ratio of 2, and 20 % on
    // top makes 2.4. A cost that grows as the square would give about 4.
    c.limit = 2.4;
    c.limit_text = "2 + 20 %";
    suite->comparisons.push_back(std::move(c));
  }
  {
    Comparison c;
    c.id = "3c";
    c.subject = MergeTask(layout, "untimed", "2n",
                          "merge, " + n2 + files + ", all untimed");
    c.reference = MergeTask(layout, "untimed", "n", "merge, " + n + files);
    copies(&c, "untimed");
    c.limit = 2.4;
    c.limit_text = "2 + 20 %";
    suite->comparisons.push_back(std::move(c));
  }
  {
    const std::string pair = layout.MergePair("ordinary", "2n");
    Comparison c;
    // The one merge here that is held against a flushed copy of its two files and not against
    // another merge. It sets no limit of its own.
    c.id = "3i";
    c.subject = MergeTask(layout, "ordinary", "2n",
                          "merge, " + n2 + files + ", ordinary");
    c.reference =
        CopyOf({pair + "/source" + file}, Output::kNew, layout.Work("copy-3i"),
               true, {pair + "/target" + file});
    AddCopies(&c, {pair + "/source" + file}, Output::kNew,
              layout.Work("copy-3i"), {pair + "/target" + file});
    suite->comparisons.push_back(std::move(c));
  }
  const std::string small =
      std::to_string(sizes.small_merge_events / 1000) + "k";
  for (const char* kind : {"ordinary", "untimed"}) {
    MemoryCheck m;
    // "ordinary" becomes M2a and "untimed" M2b, by the first letter alone. A third kind would need
    // a rule of its own, or it would share the id M2b.
    m.id = std::string("M2") + (kind[0] == 'o' ? "a" : "b");
    m.title = std::string("merge peak memory, ") + kind + ", " + small +
              " -> " + n2 + files;
    // The closure keeps the pointer kind, not the text. That holds because the kinds are string
    // literals, which live as long as the program. Both checks use the same two work folders, so
    // this has to run before each child.
    m.prepare = [layout, kind] {
      RestoreFolder(layout.MergePair(kind, "small") + "/target",
                    layout.Work("merge-small"));
      RestoreFolder(layout.MergePair(kind, "2n") + "/target",
                    layout.Work("merge-large"));
    };
    // RunChildOperation builds the same names from the same kinds and compares them whole, so a
    // change here must be made there too.
    m.child_small = std::string("merge-") + kind + "-small";
    m.child_large = std::string("merge-") + kind + "-large";
    m.limit_bytes = 1 << 20;
    m.limit_text = "growth < 1 MiB";
    suite->memory.push_back(std::move(m));
  }
}

void AddRewrite(const Layout& layout, const DataSizes& sizes, Suite* suite) {
  const std::string pristine = layout.RewriteHistory();
  const std::string folder = layout.Work("rewrite");
  const std::string name = Name(pristine);
  const std::string path = folder + "/" + name;
  const std::string title = "RewriteHistoryInOrder, " +
                            std::to_string(sizes.rewrite_events / 1000) +
                            "k events in random order";
  Comparison c;
  c.id = "4";
  c.subject.title = title;
  c.subject.prepare = [pristine, folder, name] {
    RestoreFile(pristine, folder, name);
  };
  c.subject.run = [path] { RunRewrite(path); };
  c.reference =
      CopyOf({pristine}, Output::kReplace, layout.Work("copy-4"), true);
  AddCopies(&c, {pristine}, Output::kReplace, layout.Work("copy-4"));
  c.limit = 4;
  c.durable_once_limit = 2.5;
  suite->comparisons.push_back(std::move(c));
  {
    // The rewrite grows linearly with the file: one whose cost grows as
    // its square (a pass over the file for every output window, say) shows
    // here first.
    const std::string quarter = layout.RewriteQuarter();
    const std::string work = layout.Work("rewrite-quarter");
    Comparison q;
    q.id = "4x";
    q.subject.title = title;
    q.subject.prepare = [pristine, folder, name] {
      RestoreFile(pristine, folder, name);
    };
    q.subject.run = [path] { RunRewrite(path); };
    q.reference.title =
        "the same, " + std::to_string(sizes.rewrite_events / 4000) + "k events";
    q.reference.prepare = [quarter, work, name] {
      RestoreFile(quarter, work, name);
    };
    q.reference.run = [work, name] { RunRewrite(work + "/" + name); };
    AddCopies(&q, {pristine}, Output::kReplace, layout.Work("copy-4"));
    // Four times the events may take four times as long, plus 20 %: 4 x 1.2 = 4.8. A rewrite that
    // grows as the square would come to about 16.
    q.limit = 4.8;
    q.limit_text = "4 x the events";
    suite->comparisons.push_back(std::move(q));
  }

  MemoryCheck m;
  m.id = "M4";
  m.title = "RewriteHistoryInOrder peak memory, " +
            std::to_string(sizes.rewrite_events / 1000) + "k events";
  m.prepare = [pristine, folder, name] { RestoreFile(pristine, folder, name); };
  // With no child_large only one child is run, and the limit is on a single figure, not on growth.
  m.child_small = "rewrite";
  // The allowance rises with the events: 1,000,000 of them give 16,000,000 + 16,777,216 bytes,
  // about 33 MB.
  m.limit_bytes = 16 * sizes.rewrite_events + (16 << 20);
  m.limit_text = "16 B/event + 16 MiB";
  suite->memory.push_back(std::move(m));
}

void AddJimm(const Layout& layout, Suite* suite) {
  const std::string pristine = layout.JimmFolder();
  const std::string work = layout.Work("jimm");
  const std::vector<std::string> inputs = PathsIn(pristine);
  // Counted at set-up from the pristine folder, before any conversion. It is what the run is
  // checked against, so every file there must be one that converts.
  const size_t files = inputs.size();
  Comparison c;
  c.id = "5";
  c.subject.title = "JimmToQuarn, " + std::to_string(files) + " Jimm files, " +
                    Megabytes(BytesOf(inputs));
  c.subject.prepare = [pristine, work] { RestoreFolder(pristine, work); };
  // The folder is restored before each run, as the conversion works inside it. Success is judged
  // file by file: one outcome other than kConverted ends the program with the report, cut to 2000
  // characters.
  c.subject.run = [work, files] {
    JimmResult result;
    ConvertJimmFolder(Fs(), kJimmOwner, work + "/", 1251, &result);
    size_t converted = 0;
    for (const JimmFileOutcome& file : result.files) {
      if (file.kind == JimmFileOutcome::kConverted) ++converted;
    }
    if (converted != files)
      Fatal("JimmToQuarn:\n" + JimmReport(result).substr(0, 2000));
  };
  c.reference = CopyOf(inputs, Output::kNew, layout.Work("copy-5"), true);
  AddCopies(&c, inputs, Output::kNew, layout.Work("copy-5"));
  c.limit = 3;
  c.durable_once_limit = 1.5;
  suite->comparisons.push_back(std::move(c));
}

void AddReading(const Layout& layout, const DataSizes& sizes,
                const DataFacts& facts, Suite* suite) {
  const std::string path = layout.DamagedHistory();
  const int64_t want = facts.damaged_events;
  Comparison c;
  c.id = "6";
  char share[16];
  std::snprintf(share, sizeof share, "%.0f %%", sizes.damage_share * 100);
  c.subject.title = "ReadEvent through a " + Megabytes(FileSize(path)) +
                    " history, " + share + " damage";
  // Reading leaves the history as it is, so there is nothing to restore. Only writes still pending
  // from other workloads are flushed.
  c.subject.prepare = [] { SyncAll(); };
  c.subject.run = [path, want] {
    // The count noted when the data was generated shows that the reader found its way past the
    // damage. A reader that gave up at the first damaged place would be quick, and wrong.
    const int64_t got = ReadAllEvents(path);
    if (got != want) {
      Fatal("read " + std::to_string(got) + " events, want " +
            std::to_string(want));
    }
  };
  // Reading makes nothing durable, so neither does its copy.
  c.reference = CopyOf({path}, Output::kNew, layout.Work("copy-6"), false);
  AddCopies(&c, {path}, Output::kNew, layout.Work("copy-6"));
  c.limit = 1.2;
  suite->comparisons.push_back(std::move(c));
}

}  // namespace

// This and DurableCopyOf lie outside the unnamed namespace, so that other workload files can make
// the same references. Give each task an out folder of its own: outputs are numbered from 0 in
// each.
Task DurableOnceCopyOf(const std::vector<std::string>& inputs,
                       const std::string& out) {
  return CopyOf(inputs, Output::kNew, out, Sync::kOnce);
}

Task DurableCopyOf(const std::vector<std::string>& inputs,
                   const std::string& out) {
  return CopyOf(inputs, Output::kNew, out, true);
}

// Needs the generated data on disk, since titles and file lists are read from it at once, while
// the work itself waits in the tasks. The order here is the order in which the comparisons are
// registered.
Suite MakeSuite(const Layout& layout, const DataSizes& sizes,
                const DataFacts& facts) {
  Suite suite;
  AddSplicing(layout, sizes, &suite);
  AddManyContacts(layout, sizes, &suite);
  AddAddMessage(layout, facts, &suite);
  AddAppend(layout, &suite);
  AddManyAppends(layout, &suite);
  AddMerges(layout, sizes, &suite);
  AddRewrite(layout, sizes, &suite);
  AddJimm(layout, &suite);
  AddReading(layout, sizes, facts, &suite);
  return suite;
}

// Does one operation in a child process so that its peak memory can be measured alone. The parent
// has restored the work folders beforehand. An unknown name gives false, on which the program ends
// with status 2.
bool RunChildOperation(const std::string& name, const Layout& layout) {
  // The child is given no --scale, so its expected counts are right only as long as the number of
  // contacts is the same at every scale.
  const DataSizes sizes(1);  // only the contact count is used
  const int shared = sizes.contacts / 2;
  // Does nothing at all: the peak of such a child is what the program takes merely by starting.
  if (name == "idle") return true;
  if (name == "splicing-small" || name == "splicing-large") {
    const bool large = name == "splicing-large";
    RunSplicing(layout.Accounts(large, true),
                layout.Work(large ? kSplicingTarget : kSplicingTargetSmall),
                sizes.contacts - shared, shared);
    return true;
  }
  for (const char* kind : {"ordinary", "untimed"}) {
    if (name == std::string("merge-") + kind + "-small") {
      RunMerge(layout.MergePair(kind, "small"), layout.Work("merge-small"));
      return true;
    }
    if (name == std::string("merge-") + kind + "-large") {
      RunMerge(layout.MergePair(kind, "2n"), layout.Work("merge-large"));
      return true;
    }
  }
  if (name == "rewrite") {
    // Must lead to the same file that the memory check M4 restores, the work folder "rewrite" and
    // the name of the pristine history.
    RunRewrite(layout.Work("rewrite") + "/" + Name(layout.RewriteHistory()));
    return true;
  }
  if (RunSqliteChild(name, layout)) return true;
  return false;
}

}  // namespace bench
}  // namespace tovalmere
