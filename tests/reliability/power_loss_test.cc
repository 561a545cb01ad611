// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Every operation with the power cut at each of its steps, on an in-memory
// disk that keeps apart what was synced and what was only cached
// (testing/mem_file_system.h), once as a POSIX file system keeps things and
// once as NTFS does. After every cut, every state the disk may then show is
// checked: each history old or new and whole, no message lost, and working
// files left behind mistaken for nothing (testing/power_loss_sweep.h).
//
// A case that shows a known gap says so and is skipped; when the gap no
// longer shows, the case fails so that the expectation is taken out.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/probe.h"
#include "history/rewrite.h"
#include "history/scramble.h"
#include "jimm/jimm_to_quarn.h"
#include "ops/add_message.h"
#include "ops/copy_history_file.h"
#include "ops/merge_history_files.h"
#include "ops/renum.h"
#include "ops/splicing.h"
#include "platform/file_system_wrapper.h"
#include "testing/host_calls.h"
#include "testing/jimm_test_util.h"
#include "testing/mem_file_system.h"
#include "testing/power_loss_sweep.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::Durability;
using test::Rule;

// The operations, one adapter each: the only code here that knows how an
// operation is called and what it answers.

std::string AddMessageRun(FileSystem* fs, const std::string& path,
                          int32_t sender, double time,
                          const std::string& text) {
  return "result " +
         std::to_string(test::HostAddMessage(fs, path, 1, sender, time, text));
}

std::string MergeRun(FileSystem* fs, const std::string& source,
                     const std::string& target) {
  THistPairInfo info{};
  Status s = ProbeHistoryPair(fs, source, target, &info);
  MergeResult result = MergeOk;
  if (s.ok()) s = MergeHistoryFiles(fs, source, target, &info, &result);
  if (!s.ok()) return s.ToString();
  return "merge " + std::to_string(result) + ": added " +
         std::to_string(info.AddedCount) + ", filtered " +
         std::to_string(info.FilteredCount);
}

std::string RewriteRun(FileSystem* fs, const std::string& path) {
  return RewriteHistoryInOrder(fs, path).ToString();
}

std::string CopyRun(FileSystem* fs, const std::string& source,
                    const std::string& folder) {
  CopyResult copy;
  Status s = CopyHistoryFile(fs, source, folder, &copy);
  return s.ok() ? (copy.renumbered ? "copied with change" : "copied")
                : s.ToString();
}

std::string SplicingRun(FileSystem* fs, const std::string& from,
                        const std::string& to) {
  std::string report;
  const uint8_t result = test::HostSplicing(fs, from, to, &report);
  return std::to_string(result) + "\r\n" + report;
}

std::string RenumRun(FileSystem* fs, const std::string& a,
                     const std::string& b) {
  return "result " + std::to_string(test::HostRenum(fs, a, b));
}

std::string JimmRun(FileSystem* fs, int32_t owner, const std::string& folder) {
  return test::HostJimm(fs, owner, folder, 1252);
}

// Fixtures.

constexpr int32_t kSourceOwner = 111;
constexpr int32_t kTargetOwner = 222;
constexpr int32_t kProbeOwner = 333;
// A contact of another account, copied into a folder after a cut to see
// which owner the folder's reference file gives.
constexpr char kProbeContact[] = "42";

test::Record Msg(int32_t sender, double time, const std::string& plain,
                 int32_t type = 4) {
  test::Record r{1, sender, time, type, plain};
  ScrambleText(&r.text[0], r.text.size(), sender);
  return r;
}

// n events of contact and owner in turn, 0.01 days apart, one of them
// untimed; every text is its own ("tag 3 ..."), long enough that a history
// spans a few disk blocks.
std::string History(int32_t contact, int32_t owner, double first_time,
                    const std::string& tag, int n = 16,
                    bool with_untimed = true) {
  std::vector<test::Record> records;
  for (int i = 0; i < n; ++i) {
    records.push_back(Msg(i % 2 ? owner : contact, first_time + i * 0.01,
                          tag + " " + std::to_string(i) + std::string(60, '.'),
                          i == 5 && with_untimed ? 6 : 4));
  }
  return test::HistoryBytes(records);
}

// The same with the first event's time moved past the others.
std::string Disordered(int32_t contact, int32_t owner, double first_time,
                       const std::string& tag) {
  std::string bytes = History(contact, owner, first_time, tag);
  bytes.replace(9, 8, test::LeDouble(first_time + 100));
  return bytes;
}

// A disk for one flavour: folders under one root, files put there durable.
class Disk {
 public:
  explicit Disk(Durability d)
      : sep_(d == Durability::kPosix ? '/' : '\\'),
        root_(d == Durability::kPosix ? "/pl/" : "C:\\pl\\") {
    image_.separator = sep_;
    image_.folders.insert(root_);
    probe_ = Folder("probe") + kProbeContact;
    Put(probe_, History(42, kProbeOwner, 39000, "probe"));
  }

  std::string Folder(const std::string& name) {
    const std::string folder = root_ + name + sep_;
    image_.folders.insert(folder);
    return folder;
  }
  void Put(const std::string& path, const std::string& bytes) {
    image_.files[path] = test::FileImage{bytes, kStamp, false};
  }
  const test::DiskImage& image() const { return image_; }
  const std::string& probe() const { return probe_; }

 private:
  // 2023-06-15 10:00:00, unlike the stamp of files written during a run.
  static constexpr int32_t kStamp =
      ((43 << 9 | 6 << 5 | 15) << 16) | (10 << 11);

  const char sep_;
  const std::string root_;
  std::string probe_;
  test::DiskImage image_;
};

// A gap the sweep is known to find: failures of rule on paths ending in
// one of path_ends, in the flavours given.
struct Gap {
  std::vector<Durability> flavours;
  Rule rule;
  std::vector<std::string> path_ends;
  const char* why;
};

const std::vector<Durability> kBoth = {Durability::kPosix,
                                       Durability::kWindows};
const std::vector<Durability> kWindowsOnly = {Durability::kWindows};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class PowerLossTest : public ::testing::TestWithParam<Durability> {
 protected:
  Durability flavour() const { return GetParam(); }

  // Sweeps op over disk. next_folders: folders that a contact is copied
  // into after each cut, besides running op again.
  test::PowerLossReport Sweep(const Disk& disk, const test::Run& op,
                              const std::vector<std::string>& next_folders) {
    test::PowerLossOptions options;
    options.next_runs.push_back(op);
    for (const std::string& folder : next_folders) {
      const std::string probe = disk.probe();
      options.next_runs.push_back([probe, folder](FileSystem* fs) {
        return CopyRun(fs, probe, folder);
      });
    }
    test::PowerLossReport report =
        test::SweepPowerLoss(flavour(), disk.image(), op, options);
    EXPECT_GT(report.steps, 0);
    return report;
  }

  // Expects no failure but those of gaps (of this flavour); skips with the
  // gaps' reasons when they show, fails when one no longer does. Last in a
  // test, as it may skip.
  void ExpectNoFailureBut(const test::PowerLossReport& report,
                          const std::vector<Gap>& gaps) {
    std::vector<const Gap*> mine;
    for (const Gap& g : gaps) {
      for (Durability d : g.flavours) {
        if (d == flavour()) mine.push_back(&g);
      }
    }
    std::vector<bool> shown(mine.size(), false);
    std::map<std::string, int> unexplained;  // "rule path" -> states
    const test::PowerLossFailure* first = nullptr;
    for (const test::PowerLossFailure& f : report.failures) {
      bool explained = false;
      for (size_t i = 0; i < mine.size(); ++i) {
        if (mine[i]->rule != f.rule) continue;
        for (const std::string& end : mine[i]->path_ends) {
          if (EndsWith(f.path, end)) shown[i] = explained = true;
        }
      }
      if (explained) continue;
      ++unexplained[std::string(test::RuleName(f.rule)) + " " + f.path];
      if (first == nullptr) first = &f;
    }
    for (const auto& [what, states] : unexplained) {
      ADD_FAILURE() << what << ": broken in " << states << " states";
    }
    if (first != nullptr) ADD_FAILURE() << "the first: " << first->detail;
    std::string skipped;
    for (size_t i = 0; i < mine.size(); ++i) {
      if (shown[i]) {
        skipped += std::string("\n  known gap: ") + mine[i]->why;
      } else {
        ADD_FAILURE() << "the gap no longer shows; take its expectation out: "
                      << mine[i]->why;
      }
    }
    if (!skipped.empty() && !HasFailure()) {
      GTEST_SKIP() << report.steps << " steps, " << report.states
                   << " states:" << skipped;
    }
  }

  // Steps of the clean run that mention what.
  static int Count(const test::PowerLossReport& r, const std::string& what) {
    int n = 0;
    for (const std::string& line : r.clean_log)
      n += line.find(what) != std::string::npos;
    return n;
  }
};

TEST_P(PowerLossTest, AddMessageIntoHistory) {
  // Long enough (160 KB) for the working file to be written in several
  // pieces, with a cut between any two.
  Disk disk(flavour());
  const std::string acct = disk.Folder("acct");
  disk.Put(acct + "5", History(5, kTargetOwner, 39000, "five", 1500));
  disk.Put(acct + "8", History(8, kTargetOwner, 39000, "eight"));
  const auto r =
      Sweep(disk,
            [&](FileSystem* fs) {
              return AddMessageRun(fs, acct + "5", 5, 39000.055, "new");
            },
            {acct});
  EXPECT_EQ("result 0", r.clean_outcome);
  EXPECT_GE(Count(r, " write "), 2) << "written in one piece";
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, AddMessageAppendsInPlace) {
  // A new last message of a history with no untimed event is added at the
  // end of the file itself: a cut leaves the old bytes, the new ones, or the
  // old ones and bytes in which no record begins. A record within one disk
  // block goes in one write and one sync (the disk writes a block whole);
  // one that spans two, in two synced steps.
  const struct {
    const char* what;
    size_t history_size;  // 0: as it comes
    std::string text;
    int syncs;
  } kCases[] = {
      {"a text longer than a block", 0, std::string(test::kDiskBlock, 'n'), 2},
      {"a short record in a block of its own", 3 * test::kDiskBlock,
       "a short one", 1},
      {"a short record across two blocks", 3 * test::kDiskBlock - 10,
       "a short one", 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string history = History(5, kTargetOwner, 39000, "five", 7, false);
    if (c.history_size != 0) {
      // The last text grows until the history has the size asked for.
      std::vector<test::Record> records;
      for (int i = 0; i < 7; ++i) {
        const size_t pad = i == 6 ? c.history_size - history.size() : 0;
        records.push_back(
            Msg(i % 2 ? kTargetOwner : 5, 39000 + i * 0.01,
                "five " + std::to_string(i) + std::string(60 + pad, '.')));
      }
      history = test::HistoryBytes(records);
      ASSERT_EQ(c.history_size, history.size());
    }
    Disk disk(flavour());
    const std::string acct = disk.Folder("acct");
    disk.Put(acct + "5", history);
    const auto r =
        Sweep(disk,
              [&](FileSystem* fs) {
                return AddMessageRun(fs, acct + "5", 5, 39001, c.text);
              },
              {acct});
    EXPECT_EQ("result 0", r.clean_outcome);
    EXPECT_EQ(0, Count(r, ".tmp")) << "no working file";
    EXPECT_EQ(c.syncs, Count(r, "sync " + acct + "5"));
    ExpectNoFailureBut(r, {});
  }
}

TEST_P(PowerLossTest, AddMessageIntoDamagedHistory) {
  // Bytes between two events are left out of the new history, so the old
  // one is kept as a backup first: at every cut one of the two names holds
  // the old bytes whole.
  Disk disk(flavour());
  const std::string acct = disk.Folder("acct");
  const std::string whole = History(5, kTargetOwner, 39000, "five");
  disk.Put(acct + "5",
           whole.substr(0, 300) + "\x01\x02\x03" + whole.substr(300));
  const auto r =
      Sweep(disk,
            [&](FileSystem* fs) {
              return AddMessageRun(fs, acct + "5", 5, 39000.055, "new");
            },
            {acct});
  EXPECT_EQ("result 0", r.clean_outcome);
  EXPECT_EQ(1, Count(r, "link ")) << "no backup made";
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, AddMessageBeginsHistory) {
  // The new history's name sorts before the folder's reference file, as
  // its working file does; its only message is from the contact, so that
  // the working file shows no owner.
  Disk disk(flavour());
  const std::string acct = disk.Folder("acct");
  disk.Put(acct + "5", History(5, kTargetOwner, 39000, "five"));
  const auto r =
      Sweep(disk,
            [&](FileSystem* fs) {
              return AddMessageRun(fs, acct + "3", 3, 39000.5, "first");
            },
            {acct});
  EXPECT_EQ("result 99", r.clean_outcome);
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, Rewrite) {
  Disk disk(flavour());
  const std::string acct = disk.Folder("acct");
  disk.Put(acct + "5", Disordered(5, kTargetOwner, 39000, "five"));
  const auto r = Sweep(
      disk, [&](FileSystem* fs) { return RewriteRun(fs, acct + "5"); }, {acct});
  EXPECT_EQ("OK", r.clean_outcome);
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, TwoFileMerge) {
  Disk disk(flavour());
  const std::string from = disk.Folder("from"), to = disk.Folder("to");
  disk.Put(from + "200", History(200, kSourceOwner, 39000.005, "from 200"));
  disk.Put(to + "200", History(200, kTargetOwner, 39000, "to 200"));
  const auto r = Sweep(
      disk,
      [&](FileSystem* fs) { return MergeRun(fs, from + "200", to + "200"); },
      {to});
  EXPECT_EQ("merge 0: added 16, filtered 0", r.clean_outcome);
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, TwoFileMergeOfEqualTimes) {
  // Runs of two events of one time in both files: the first of each the
  // same message in both (its sender an owner, changed), the second another.
  Disk disk(flavour());
  const std::string from = disk.Folder("from"), to = disk.Folder("to");
  auto runs = [](int32_t owner, const std::string& side) {
    std::vector<test::Record> records;
    for (int i = 0; i < 8; ++i) {
      const double t = 39000 + i * 0.01;
      records.push_back(
          Msg(i % 2 ? owner : 200, t, "both " + std::to_string(i)));
      records.push_back(Msg(200, t, side + " " + std::to_string(i)));
    }
    return test::HistoryBytes(records);
  };
  disk.Put(from + "200", runs(kSourceOwner, "from"));
  disk.Put(to + "200", runs(kTargetOwner, "to"));
  const auto r = Sweep(
      disk,
      [&](FileSystem* fs) { return MergeRun(fs, from + "200", to + "200"); },
      {to});
  EXPECT_EQ("merge 0: added 8, filtered 8", r.clean_outcome);
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, CopyEventByEvent) {
  Disk disk(flavour());
  const std::string from = disk.Folder("from"), to = disk.Folder("to");
  disk.Put(from + "100", History(100, kSourceOwner, 39000, "from 100"));
  disk.Put(to + "500", History(500, kTargetOwner, 39000, "to 500"));
  const auto r =
      Sweep(disk, [&](FileSystem* fs) { return CopyRun(fs, from + "100", to); },
            {to});
  EXPECT_EQ("copied with change", r.clean_outcome);
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, CopyByteForByte) {
  // No reference file in the target folder: a plain copy.
  Disk disk(flavour());
  const std::string from = disk.Folder("from"), to = disk.Folder("to");
  disk.Put(from + "100", History(100, kSourceOwner, 39000, "from 100"));
  const auto r =
      Sweep(disk, [&](FileSystem* fs) { return CopyRun(fs, from + "100", to); },
            {to});
  EXPECT_EQ("copied", r.clean_outcome);
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, Splicing) {
  Disk disk(flavour());
  const std::string from = disk.Folder("from"), to = disk.Folder("to");
  // Copied with the target owner's number; merged; copied byte for byte
  // (protected); put in order, then merged.
  disk.Put(from + "100", History(100, kSourceOwner, 39000, "from 100"));
  disk.Put(from + "200", History(200, kSourceOwner, 39000.005, "from 200"));
  disk.Put(to + "200", History(200, kTargetOwner, 39000, "to 200", 10));
  disk.Put(from + "300", test::Le32(-3) + "protected");
  disk.Put(from + "500", Disordered(500, kSourceOwner, 39000.005, "from 500"));
  disk.Put(to + "500", History(500, kTargetOwner, 39000, "to 500", 10));
  const auto r = Sweep(
      disk, [&](FileSystem* fs) { return SplicingRun(fs, from, to); }, {to});
  EXPECT_EQ(
      "0\r\n"
      "100 - copied with change uin\r\n"
      "200 - add messages: 16; filtered messages: 0 (uin was change)\r\n"
      "300 - copied\r\n"
      "500 - add messages: 16; filtered messages: 0 (uin was change)\r\n\r\n",
      r.clean_outcome);
  EXPECT_GT(Count(r, "500.ttt"), 0) << "not put in order";
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, SplicingCommitsABatch) {
  // Every contact sorts after the target's reference file, so that all
  // their new files go into one batch: a copy, a merge into a damaged
  // history and a copy over a file that is no history (each with a backup),
  // and a plain merge, renamed one after the other before one sync of the
  // folder. A cut between any two leaves each history old or new.
  Disk disk(flavour());
  const std::string from = disk.Folder("from"), to = disk.Folder("to");
  disk.Put(to + "100", History(100, kTargetOwner, 39000, "to 100"));
  disk.Put(from + "200", History(200, kSourceOwner, 39000, "from 200"));
  disk.Put(from + "300", History(300, kSourceOwner, 39000.005, "from 300"));
  const std::string whole = History(300, kTargetOwner, 39000, "to 300", 10);
  disk.Put(to + "300",
           whole.substr(0, 300) + "\x01\x02\x03" + whole.substr(300));
  disk.Put(from + "400", History(400, kSourceOwner, 39000, "from 400"));
  disk.Put(to + "400", "old notes of 400");
  disk.Put(from + "500", History(500, kSourceOwner, 39000.005, "from 500"));
  disk.Put(to + "500", History(500, kTargetOwner, 39000, "to 500", 10));
  const auto r = Sweep(
      disk, [&](FileSystem* fs) { return SplicingRun(fs, from, to); }, {to});
  EXPECT_EQ(
      "0\r\n"
      "200 - copied with change uin\r\n"
      "300 - add messages: 16; filtered messages: 0 (uin was change)\r\n"
      "400 - copied with change uin\r\n"
      "500 - add messages: 16; filtered messages: 0 (uin was change)\r\n\r\n",
      r.clean_outcome);
  EXPECT_EQ(2, Count(r, "link ")) << "backups";
  if (flavour() == Durability::kPosix) {
    // The two backups' own syncs, and one for the batch.
    EXPECT_EQ(3, Count(r, "sync folder " + to)) << "not one batch";
  }
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, ReNum) {
  Disk disk(flavour());
  const std::string acct = disk.Folder("acct");
  disk.Put(acct + "555", Disordered(555, 123, 39000.005, "a"));
  disk.Put(acct + "123", History(123, 555, 39000, "b"));
  const auto r = Sweep(
      disk,
      [&](FileSystem* fs) { return RenumRun(fs, acct + "555", acct + "123"); },
      {acct});
  EXPECT_EQ("result 0", r.clean_outcome);
  EXPECT_GT(Count(r, "555.ttt"), 0) << "not put in order";
  ExpectNoFailureBut(r, {});
}

TEST_P(PowerLossTest, JimmConversion) {
  using test::JimmRecord;
  auto records = [](const std::string& tag, int n) {
    std::vector<JimmRecord> r;
    for (int i = 0; i < n; ++i) {
      JimmRecord rec;
      rec.direction = static_cast<uint8_t>(i % 2);
      rec.message = tag + " " + std::to_string(i) + std::string(60, '.');
      rec.date = "05.03.2008 14:" + std::to_string(10 + i) + ":15";
      r.push_back(rec);
    }
    return test::Numbered(r);
  };
  // A new history, and one over a file that is no history.
  Disk disk(flavour());
  const std::string jimm = disk.Folder("jimm");
  disk.Put(jimm + "jimm__123", test::JimmFileBytes("123", records("one", 12)));
  disk.Put(jimm + "jimm__456", test::JimmFileBytes("456", records("four", 6)));
  disk.Put(jimm + "456", "old notes of 456");
  const auto r = Sweep(
      disk, [&](FileSystem* fs) { return JimmRun(fs, kTargetOwner, jimm); },
      {jimm});
  EXPECT_EQ(
      "Find files: 2\r\njimm__123 - convert in 123\r\njimm__456 - convert in "
      "456\r\n",
      r.clean_outcome);
  ExpectNoFailureBut(r, {});
}

// An operation broken the way a careless change would break it, to show
// that the sweep notices: a Sync left out, or a history removed before its
// working file is renamed over it.
enum class Breakage { kNoSync, kRemoveThenRename };

class BrokenFile final : public RawFile {
 public:
  explicit BrokenFile(std::unique_ptr<RawFile> base) : base_(std::move(base)) {}
  Status Read(char* dst, size_t n, size_t* got) override {
    return base_->Read(dst, n, got);
  }
  Status Write(const char* src, size_t n) override {
    return base_->Write(src, n);
  }
  Status Seek(uint64_t offset) override { return base_->Seek(offset); }
  Status Size(uint64_t* size) override { return base_->Size(size); }
  Status Truncate(uint64_t size) override { return base_->Truncate(size); }
  Status Sync() override { return Status::OK(); }
  Status DosTime(int32_t* stamp) override { return base_->DosTime(stamp); }
  Status Identity(FileIdentity* id) override { return base_->Identity(id); }
  Status Close() override { return base_->Close(); }

 private:
  std::unique_ptr<RawFile> base_;
};

class BrokenFileSystem final : public FileSystemWrapper {
 public:
  BrokenFileSystem(FileSystem* base, Breakage breakage)
      : FileSystemWrapper(base), breakage_(breakage) {}
  Status OpenExisting(const std::string& path, Access access, Share share,
                      std::unique_ptr<RawFile>* file) override {
    return Wrapped(base()->OpenExisting(path, access, share, file), file);
  }
  Status Create(const std::string& path,
                std::unique_ptr<RawFile>* file) override {
    return Wrapped(base()->Create(path, file), file);
  }
  // Without a swap the working file goes in by a replacement, which is what
  // this breaks.
  bool SwapsFiles() const override {
    return breakage_ != Breakage::kRemoveThenRename && base()->SwapsFiles();
  }
  Status Replace(const std::string& from, const std::string& to) override {
    if (breakage_ == Breakage::kRemoveThenRename && base()->Exists(to)) {
      Status s = base()->Remove(to);
      if (!s.ok()) return s;
    }
    return base()->Replace(from, to);
  }

 private:
  Status Wrapped(Status s, std::unique_ptr<RawFile>* file) {
    if (s.ok() && breakage_ == Breakage::kNoSync)
      file->reset(new BrokenFile(std::move(*file)));
    return s;
  }

  const Breakage breakage_;
};

TEST_P(PowerLossTest, FindsABrokenOperation) {
  const struct {
    const char* what;
    Breakage breakage;
  } kCases[] = {{"no sync", Breakage::kNoSync},
                {"remove, then rename", Breakage::kRemoveThenRename}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Disk disk(flavour());
    const std::string acct = disk.Folder("acct");
    const std::string history = acct + "5";
    disk.Put(history, History(5, kTargetOwner, 39000, "five"));
    const auto r =
        Sweep(disk,
              [&](FileSystem* fs) {
                BrokenFileSystem broken(fs, c.breakage);
                return AddMessageRun(&broken, history, 5, 39000.055, "new");
              },
              {});
    EXPECT_EQ("result 0", r.clean_outcome);
    bool content = false, message = false;
    for (const test::PowerLossFailure& f : r.failures) {
      content = content || (f.rule == Rule::kContent && f.path == history);
      message = message || f.rule == Rule::kMessage;
    }
    EXPECT_TRUE(content) << "the history was never found broken";
    EXPECT_TRUE(message) << "no message was found lost";
  }
}

INSTANTIATE_TEST_SUITE_P(Flavours, PowerLossTest,
                         ::testing::Values(Durability::kPosix,
                                           Durability::kWindows),
                         [](const ::testing::TestParamInfo<Durability>& info) {
                           return std::string(test::DurabilityName(info.param));
                         });

}  // namespace
}  // namespace tovalmere
