// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// An export into an earlier export with the power cut at each of its steps
// (testing/mem_file_system.h), as a POSIX file system and as NTFS keep
// things. Every state the disk may then show holds under OUT the earlier
// export or the new one, each whole, never a mix of the two; where Windows
// leaves a moment with no OUT, the earlier export is whole beside it. The
// next export, run on that state, leaves the new export under OUT and
// nothing beside it. The HTML export carries an unchanged contact's files
// over from the earlier export: that history is never read again, in the
// export cut short nor in the next one.

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/export_command.h"
#include "gtest/gtest.h"
#include "history/scramble.h"
#include "testing/mem_file_system.h"
#include "testing/refused_reads.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::Durability;

// States looked at per step; the sweep's mandatory ones come on top.
constexpr size_t kStatesPerStep = 24;

std::string History(int32_t contact, int32_t owner, const std::string& tag,
                    int n) {
  std::vector<test::Record> records;
  for (int i = 0; i < n; ++i) {
    const int32_t sender = i % 2 ? owner : contact;
    test::Record r{1, sender, 39000 + i * 0.3, 4,
                   tag + " " + std::to_string(i) + " ok"};
    ScrambleText(&r.text[0], r.text.size(), sender);
    records.push_back(r);
  }
  return test::HistoryBytes(records);
}

// What lies under one folder: its files and folders by their relative
// names; no folder at all when "" is not among the folders.
struct Tree {
  std::set<std::string> folders;
  std::map<std::string, std::string> files;
  bool operator==(const Tree& o) const {
    return folders == o.folders && files == o.files;
  }
  bool exists() const { return folders.count("") > 0; }
};

Tree TreeOf(const test::DiskImage& image, const std::string& folder) {
  const std::string prefix = folder + image.separator;
  Tree tree;
  for (const std::string& f : image.folders) {
    if (f.compare(0, prefix.size(), prefix) == 0)
      tree.folders.insert(f.substr(prefix.size()));
  }
  for (const auto& [path, file] : image.files) {
    if (path.compare(0, prefix.size(), prefix) == 0)
      tree.files[path.substr(prefix.size())] = file.bytes;
  }
  return tree;
}

// Entries beside folder whose names begin with its own and a dot
// (FOLDER.tmp, FOLDER.old, FOLDER.lock).
std::vector<std::string> Beside(const test::DiskImage& image,
                                const std::string& folder) {
  const std::string prefix = folder + ".";
  std::set<std::string> found;
  for (const std::string& f : image.folders) {
    if (f.compare(0, prefix.size(), prefix) == 0) found.insert(f);
  }
  for (const auto& entry : image.files) {
    if (entry.first.compare(0, prefix.size(), prefix) == 0)
      found.insert(entry.first);
  }
  return std::vector<std::string>(found.begin(), found.end());
}

struct Case {
  Durability durability;
  ExportFormat format;
  const char* name;
};

class ExportPowerLoss : public ::testing::TestWithParam<Case> {
 protected:
  ExportPowerLoss()
      : d_(GetParam().durability),
        sep_(d_ == Durability::kPosix ? '/' : '\\'),
        root_(d_ == Durability::kPosix ? "/pl" : "C:\\pl"),
        account_(root_ + sep_ + "acct"),
        out_(root_ + sep_ + "out") {}

  // The export as the tool runs it; its exit status and what it said.
  std::string Export(FileSystem* fs) {
    std::ostringstream out, err;
    Console console{&out, &err, false};
    ExportOptions o;
    o.folder = account_;
    o.out = out_;
    o.format = GetParam().format;
    o.codepage.mode = CodePageChoice::Mode::kNamed;
    o.codepage.codepage = 1252;
    o.tool_version = "test";
    const int status = RunExport(fs, o, &console);
    return std::to_string(status) + " " + err.str() +
           (status == 0 ? std::string() : out.str());
  }

  std::string Put(test::DiskImage* image, const std::string& name,
                  const std::string& bytes) {
    const std::string path = account_ + sep_ + name;
    image->files[path] = test::FileImage{bytes, 0x5A2F5000, false};
    return path;
  }

  const Durability d_;
  const char sep_;
  const std::string root_, account_, out_;
};

TEST_P(ExportPowerLoss, OutIsTheOldExportOrTheNewOneAndTheNextRunCleansUp) {
  test::DiskImage start;
  start.separator = sep_;
  start.folders = {root_ + sep_, account_ + sep_};
  Put(&start, "100", History(100, 7, "first", 6));
  Put(&start, "200", History(200, 7, "second", 4));
  test::MemFileSystem fs(d_);
  fs.Load(start);
  ASSERT_EQ("0 ", Export(&fs));

  // The account then changes: a history grows, another appears.
  test::DiskImage fixture = fs.Live();
  Put(&fixture, "100", History(100, 7, "first", 9));
  Put(&fixture, "300", History(300, 7, "third", 3));
  const Tree old_export = TreeOf(fixture, out_);
  const Tree account = TreeOf(fixture, account_);

  // Unchanged, carried over by the HTML export.
  std::set<std::string> kept;
  if (GetParam().format == ExportFormat::kHtml)
    kept = {account_ + sep_ + "200"};
  test::RefusedReads carrying(&fs, kept);
  fs.Load(fixture);
  ASSERT_EQ("0 ", Export(&carrying));
  const test::DiskImage clean = fs.Live();
  const Tree new_export = TreeOf(clean, out_);
  ASSERT_FALSE(new_export == old_export);
  EXPECT_EQ(std::vector<std::string>(), Beside(clean, out_));
  const int steps = fs.steps();
  ASSERT_GT(steps, 10);

  size_t states = 0, gaps = 0;
  for (int n = 1; n <= steps + 1; ++n) {
    fs.Load(fixture);
    fs.CutPowerAt(n);
    const std::string said = Export(&carrying);
    EXPECT_EQ(said.find("not to be read"), std::string::npos) << said;
    for (const test::DiskImage& image : fs.CrashImages(kStatesPerStep)) {
      ++states;
      const std::string where = "power cut at step " + std::to_string(n) +
                                "\n" + test::Describe(image);
      const Tree tree = TreeOf(image, out_);
      EXPECT_TRUE(TreeOf(image, account_) == account) << where;
      if (!tree.exists() && d_ == Durability::kWindows) {
        // Between the two renames: the earlier export waits beside it.
        ++gaps;
        EXPECT_TRUE(TreeOf(image, out_ + ".old") == old_export) << where;
      } else {
        EXPECT_TRUE(tree == old_export || tree == new_export) << where;
      }
      test::MemFileSystem next(d_);
      next.Load(image);
      test::RefusedReads next_carrying(&next, kept);
      ASSERT_EQ("0 ", Export(&next_carrying)) << where;
      EXPECT_TRUE(TreeOf(next.Live(), out_) == new_export) << where;
      EXPECT_EQ(std::vector<std::string>(), Beside(next.Live(), out_))
          << where;
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(states, static_cast<size_t>(steps));
  // Windows has no swap of two folders: the moment between the renames is
  // among the states.
  EXPECT_EQ(d_ == Durability::kWindows, gaps > 0);
}

// The Windows tool turns every '/' of a path into '\\': the POSIX flavour's
// paths are for the POSIX tool only.
INSTANTIATE_TEST_SUITE_P(
    Formats, ExportPowerLoss,
    ::testing::Values(
#ifndef _WIN32
        Case{Durability::kPosix, ExportFormat::kHtml, "HtmlPosix"},
        Case{Durability::kPosix, ExportFormat::kJson, "JsonPosix"},
#endif
        Case{Durability::kWindows, ExportFormat::kHtml, "HtmlWindows"},
        Case{Durability::kWindows, ExportFormat::kJson, "JsonWindows"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace tovalmere
