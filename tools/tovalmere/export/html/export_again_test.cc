// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The HTML export into an earlier one: a contact whose history file is the
// one read then, unchanged, keeps its files without being read; anything
// else that its pages are made with, changed, makes them anew, and so does
// an earlier export whose record of its contacts cannot be trusted.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/export_command.h"
#include "export/html/export_manifest.h"
#include "gtest/gtest.h"
#include "history/scramble.h"
#include "testing/fault_file_system.h"
#include "testing/refused_reads.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::Record;
using test::TempDir;

constexpr int32_t kOwner = 99;

std::string History(int32_t contact, const std::string& word, int n) {
  std::vector<Record> records;
  for (int i = 0; i < n; ++i) {
    Record r;
    r.sender = i % 2 ? kOwner : contact;
    r.time = 45000.5 + i;
    // A letter that the code pages read differently.
    r.text = word + " \xE9 " + std::to_string(i);
    ScrambleText(&r.text[0], r.text.size(), r.sender);
    records.push_back(r);
  }
  return test::HistoryBytes(records);
}

// The histories of folder that fs read, by name.
std::set<std::string> Read(test::RefusedReads* fs, const std::string& folder) {
  std::set<std::string> names;
  for (const std::string& path : fs->read()) {
    if (path.compare(0, folder.size(), folder) == 0)
      names.insert(path.substr(folder.size()));
  }
  return names;
}

struct Options {
  size_t page_messages = 5000;
  int codepage = 1252;
  uint8_t state = kScrambleInitialState;
  TimeWindow window;
  std::shared_ptr<const ContactNames> names;
};

// Every file under folder, by its path there with '/'.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  namespace fsys = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& e : fsys::recursive_directory_iterator(fsys::u8path(folder)))
    if (e.is_regular_file()) {
      files[fsys::relative(e.path(), fsys::u8path(folder)).generic_u8string()] =
          test::ReadFile(e.path().u8string());
    }
  return files;
}

// The files of one contact (its pages and their search data).
std::map<std::string, std::string> FilesOf(
    const std::map<std::string, std::string>& all, const std::string& name) {
  std::map<std::string, std::string> mine;
  for (const auto& f : all) {
    if (f.first.rfind("contacts/" + name + ".", 0) == 0 ||
        f.first.rfind("contacts/" + name + "-", 0) == 0 ||
        f.first.rfind("search/" + name + "-", 0) == 0) {
      mine.insert(f);
    }
  }
  return mine;
}

class HtmlExportAgainTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_.SubDir("history");
    out_ = dir_.path() + "export";
    test::WriteFile(folder_ + "1", History(1, "alpha", 3));
    test::WriteFile(folder_ + "2", History(2, "beta", 2));
    test::WriteFile(folder_ + "3", History(3, "gamma", 5));
  }

  bool Export(FileSystem* fs, const Options& options = Options()) {
    ExportOptions o;
    o.folder = folder_;
    o.out = out_;
    o.format = ExportFormat::kHtml;
    o.codepage.mode = CodePageChoice::Mode::kNamed;
    o.codepage.codepage = options.codepage;
    o.page_messages = options.page_messages;
    o.state = options.state;
    o.window = options.window;
    o.names = options.names;
    o.tool_version = "test";
    std::ostringstream out, err;
    Console console{&out, &err, false};
    const int status = RunExport(fs, o, &console);
    said_ = out.str() + err.str();
    return status == kExitOk;
  }

  std::string Index() {
    return test::ReadFile(out_ + test::Sep() + "index.html");
  }

  TempDir dir_;
  std::string folder_, out_, said_;
};

TEST_F(HtmlExportAgainTest, UnchangedContactsAreCarriedOverUnread) {
  ASSERT_TRUE(Export(DefaultFileSystem())) << said_;
  const auto before = FilesUnder(out_);
  const std::string page =
      out_ + test::Sep() + "contacts" + test::Sep() + "1.html";
  FileIdentity linked;
  ASSERT_TRUE(DefaultFileSystem()->Identity(page, &linked).ok());

  // One new message for contact 2; contact 3 is gone.
  test::WriteFile(folder_ + "2", History(2, "beta", 3));
  test::RemoveFile(folder_ + "3");
  test::RefusedReads fs(DefaultFileSystem(), {folder_ + "1"});
  ASSERT_TRUE(Export(&fs)) << said_;
  EXPECT_EQ(Read(&fs, folder_), std::set<std::string>{"2"});
  EXPECT_NE(said_.find("2 contacts exported (6 messages"), std::string::npos)
      << said_;

  const auto after = FilesUnder(out_);
  EXPECT_FALSE(FilesOf(before, "1").empty());
  EXPECT_EQ(FilesOf(after, "1"), FilesOf(before, "1"));
  // The same file under a second name, where the system tells files apart.
  FileIdentity now;
  ASSERT_TRUE(DefaultFileSystem()->Identity(page, &now).ok());
  if (linked.index != 0) {
    EXPECT_EQ(now.index, linked.index);
  }
  EXPECT_NE(after.at("contacts/2.html").find("beta \xC3\xA9 2"),
            std::string::npos);
  EXPECT_TRUE(FilesOf(after, "3").empty());
  // The index counts the carried contact from what was kept of it.
  const std::string index = Index();
  EXPECT_NE(index.find("2 contacts, 6 messages"), std::string::npos) << index;
  EXPECT_NE(index.find(">1</a></td><td class=\"n\">3</td>"), std::string::npos)
      << index;
  EXPECT_EQ(index.find(">3</a>"), std::string::npos);
  EXPECT_NE(after.at("search/manifest.js").find("\"1-all\""),
            std::string::npos);
  EXPECT_EQ(after.at("search/manifest.js").find("\"3-all\""),
            std::string::npos);

  // Nothing changed: nothing is read, and the export is the same; the
  // files made anew for the whole account are kept where their bytes are
  // the same, not written again.
  const std::string manifest =
      out_ + test::Sep() + "search" + test::Sep() + "manifest.js";
  FileIdentity manifest_then;
  ASSERT_TRUE(DefaultFileSystem()->Identity(manifest, &manifest_then).ok());
  test::RefusedReads none(DefaultFileSystem(), {folder_ + "1", folder_ + "2"});
  ASSERT_TRUE(Export(&none)) << said_;
  EXPECT_EQ(FilesUnder(out_), after);
  FileIdentity manifest_now;
  ASSERT_TRUE(DefaultFileSystem()->Identity(manifest, &manifest_now).ok());
  if (manifest_then.index != 0) {
    EXPECT_EQ(manifest_now.index, manifest_then.index);
  }
  EXPECT_FALSE(test::FileExists(out_ + ".tmp"));
  EXPECT_FALSE(test::FileExists(out_ + ".old"));
}

TEST_F(HtmlExportAgainTest, WhatTheFilesAreMadeWithChangedMakesThemAnew) {
  const std::string manifest = out_ + test::Sep() + kManifestName;
  const std::string history = folder_ + "1";
  struct Case {
    const char* what;
    std::function<void(Options*)> change;
    std::set<std::string> read;  // the histories read again
    bool history = false;        // the change is one of history 1's file
  } cases[] = {
      {"page size", [](Options* o) { o->page_messages = 2; }, {"1", "2", "3"}},
      {"code page", [](Options* o) { o->codepage = 1251; }, {"1", "2", "3"}},
      {"state", [](Options* o) { o->state = 7; }, {"1", "2", "3"}},
      {"a window that holds every message",
       [](Options* o) {
         o->window.has_since = true;
         o->window.since = 1;
       },
       {"1", "2", "3"}},
      {"names",
       [](Options* o) {
         auto names = std::make_shared<ContactNames>();
         ASSERT_TRUE(names->Parse("1,Anna\n", false).ok());
         o->names = names;
       },
       {"1", "2", "3"}},
      {"manifest gone",
       [&](Options*) { test::RemoveFile(manifest); },
       {"1", "2", "3"}},
      {"manifest cut short",
       [&](Options*) {
         const std::string m = test::ReadFile(manifest);
         test::WriteFile(manifest, m.substr(0, m.size() - 3));
       },
       {"1", "2", "3"}},
      {"manifest damaged",
       [&](Options*) {
         std::string m = test::ReadFile(manifest);
         m[m.size() / 2] ^= 1;
         test::WriteFile(manifest, m);
       },
       {"1", "2", "3"}},
      {"manifest of no sense",
       [&](Options*) { test::WriteFile(manifest, "contact\t\\q\n"); },
       {"1", "2", "3"}},
      {"history's time stamp",
       [&](Options*) {
         namespace fsys = std::filesystem;
         fsys::last_write_time(
             history, fsys::last_write_time(history) + std::chrono::seconds(3));
       },
       {"1"},
       true},
      {"history put in place anew, same bytes and time",
       [&](Options*) {
         const std::string copy = folder_ + "copy";
         test::WriteFile(copy, test::ReadFile(history));
         test::CopyLastWriteTime(history, copy);
         std::filesystem::rename(copy, history);
       },
       {"1"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(out_);
    ASSERT_TRUE(Export(DefaultFileSystem())) << said_;
    const auto first = FilesUnder(out_);
    FileIdentity then;
    ASSERT_TRUE(DefaultFileSystem()->Identity(history, &then).ok());
    Options options;
    c.change(&options);
    FileIdentity now;
    ASSERT_TRUE(DefaultFileSystem()->Identity(history, &now).ok());
    // A file layer that cannot tell this change of the file.
    if (c.history && now == then) continue;
    test::RefusedReads fs(DefaultFileSystem(), {});
    ASSERT_TRUE(Export(&fs, options)) << said_;
    EXPECT_EQ(Read(&fs, folder_), c.read);
    const auto again = FilesUnder(out_);
    if (options.page_messages == 2) {
      EXPECT_GT(again.size(), first.size());  // more pages
    } else if (options.codepage == 1251 ||
               options.state != kScrambleInitialState ||
               options.names != nullptr) {
      EXPECT_NE(again.at("contacts/1.html"), first.at("contacts/1.html"));
    } else {
      // The same history makes the same pages.
      for (const auto& f : first) {
        if (f.first != kManifestName) {
          EXPECT_EQ(again.at(f.first), f.second) << f.first;
        }
      }
    }
    // And the new export's record holds again.
    test::RefusedReads none(DefaultFileSystem(),
                            {folder_ + "1", folder_ + "2", folder_ + "3"});
    ASSERT_TRUE(Export(&none, options)) << said_;
  }
}

TEST_F(HtmlExportAgainTest, AHistoryReadPartWayKeepsItsEarlierPages) {
  ASSERT_TRUE(Export(DefaultFileSystem())) << said_;
  test::FaultFileSystem fs(DefaultFileSystem());
  // Each time longer, so read again, in several steps: one of them fails.
  bool part_way = false;
  int messages = 0;
  for (int n = 1; n < 60 && !part_way; ++n) {
    messages = 2000 + n;
    test::WriteFile(folder_ + "2", History(2, std::string(300, 'b'), messages));
    const auto earlier = FilesOf(FilesUnder(out_), "2");
    const std::string index = Index();
    fs.FailAt(test::Step::kRead, n);
    Export(&fs);
    part_way = said_.find("2: reading failed part-way") != std::string::npos;
    if (part_way) {
      EXPECT_EQ(FilesOf(FilesUnder(out_), "2"), earlier);
      EXPECT_EQ(Index(), index);
    }
  }
  ASSERT_TRUE(part_way) << said_;
  // Read whole, it is made anew.
  fs.Reset();
  ASSERT_TRUE(Export(&fs)) << said_;
  EXPECT_NE(Index().find(">2</a></td><td class=\"n\">" +
                         std::to_string(messages) + "</td>"),
            std::string::npos);
}

TEST(ExportManifestTest, TextReadsBackAsWritten) {
  ContactRecord r;
  r.made_with = "v1\ntitle\twith tab \\ and more";
  ExportContact& c = r.summary.contact;
  c.file = "123";
  c.path = "C:\\hist\\123";
  c.contact = 123;
  c.bytes = 4096;
  c.codepage = 1251;
  c.name = "Анна";
  c.has_identity = true;
  c.identity = FileIdentity{4096, -5, 77, (uint64_t{1} << 63) + 9};
  r.summary.overview = "contacts/123.html";
  ContactTally& t = r.summary.tally;
  t.all = Tally{3, 4, 100, true, 45000.125, 45010.5};
  t.undated = Tally{1, 0, 5, false, 0, 0};
  t.months[MonthKeyOf(2023, 2)] = Tally{3, 4, 100, true, 45000.125, 45010.5};
  t.first_in_file = -0.0;
  t.last_in_file = 1e300;
  t.order_breaks = 2;
  t.damaged_bytes = 9;
  t.damaged_stretches = 1;
  t.cut_short = true;
  t.owner_known = true;
  t.owner = -7;
  r.summary.pages.push_back({"123-2023", "2023", "contacts/123-2023.html",
                             "search/123-2023.js", 2023, 7});
  r.files = {"contacts/123-2023.html", "search/123-2023.js"};
  ContactRecord empty;
  empty.made_with = "x";
  empty.summary.contact.file = "5";

  std::vector<ContactRecord> back;
  const std::string text = ManifestText({r, empty});
  ASSERT_TRUE(ParseManifest(text, &back));
  ASSERT_EQ(back.size(), 2u);
  // Written again, the same text: every field came back.
  EXPECT_EQ(ManifestText(back), text);
  EXPECT_EQ(back[0].summary.contact.name, "Анна");
  EXPECT_EQ(back[0].summary.tally.last_in_file, 1e300);
  EXPECT_EQ(back[0].files, r.files);
  EXPECT_EQ(back[1].summary.contact.file, "5");

  // Any one byte changed, or the text cut anywhere, is no manifest.
  for (size_t i = 0; i < text.size(); ++i) {
    std::string damaged = text;
    damaged[i] ^= 0x20;
    EXPECT_FALSE(ParseManifest(damaged, &back)) << i;
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(ParseManifest(text.substr(0, i), &back)) << i;
  }
}

}  // namespace
}  // namespace tovalmere
