// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The HTML export from history files on the disk to the folder of pages:
// what the files hold, and that a folder under the final name is always
// whole. The pages as a browser shows them: tests/browser.

#include "export/html/html_sink.h"

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/export_command.h"
#include "export/html/search_index.h"
#include "gtest/gtest.h"
#include "history/scramble.h"
#include "testing/fault_file_system.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::Record;
using test::TempDir;

constexpr int32_t kContact = 4711;
constexpr int32_t kOwner = 99;

Record Message(int32_t sender, double time, std::string text) {
  if (!text.empty()) ScrambleText(&text[0], text.size(), sender);
  Record r;
  r.sender = sender;
  r.time = time;
  r.text = text;
  return r;
}

class HtmlSinkTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_.SubDir("history");
    out_ = dir_.path() + "export";
  }

  // Exports every history of folder_ into out_ through fs, as `export
  // --format html` does; false when it fails, with what it said in err_.
  bool Export(FileSystem* fs, size_t page_messages = 5000) {
    ExportOptions o;
    o.folder = folder_;
    o.out = out_;
    o.format = ExportFormat::kHtml;
    o.codepage.mode = CodePageChoice::Mode::kNamed;
    o.codepage.codepage = 1252;
    o.page_messages = page_messages;
    std::ostringstream out, err;
    Console console{&out, &err, false};
    const int status = RunExport(fs, o, &console);
    err_ = err.str();
    return status == kExitOk;
  }

  std::string Page(const std::string& name) {
    return test::ReadFile(out_ + test::Sep() + "contacts" + test::Sep() + name);
  }

  TempDir dir_;
  std::string folder_, out_, err_;
};

TEST_F(HtmlSinkTest, PagesHoldTheMessagesEscapedAndInTimeOrder) {
  // Out of order in the file, with damage after the first record.
  const std::string bytes =
      test::RecordBytes(Message(kContact, 45000.5, "second <b>")) +
      std::string(5, '\0') +
      test::RecordBytes(Message(kOwner, 45000.25, "first & \"x\""));
  test::WriteFile(folder_ + std::to_string(kContact), bytes);
  test::WriteFile(folder_ + "notes.txt", "not a history");
  ASSERT_TRUE(Export(DefaultFileSystem())) << err_;

  const std::string page = Page("4711.html");
  const size_t first = page.find("<p>first &amp; &quot;x&quot;</p>");
  const size_t second = page.find("<p>second &lt;b&gt;</p>");
  const size_t damage = page.find("5 damaged bytes at offset");
  ASSERT_NE(first, std::string::npos) << page;
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, damage);  // the damage stays behind the record before it
  EXPECT_NE(page.find("class=\"m o\""), std::string::npos);
  EXPECT_NE(page.find("class=\"m i\""), std::string::npos);
  EXPECT_NE(page.find("out of time order"), std::string::npos);

  const std::string index = test::ReadFile(out_ + test::Sep() + "index.html");
  EXPECT_NE(index.find(">4711</a>"), std::string::npos);
  EXPECT_EQ(index.find("notes"), std::string::npos);
  const std::string search = out_ + test::Sep() + "search" + test::Sep();
  const std::string messages = test::ReadFile(search + "4711-all.js");
  // Numbered by their place in time order, with direction, sender, time and
  // the text as a script string that no markup can end.
  EXPECT_NE(messages.find("\"m\":[0,0,99,\"06:00\",\"first \\u0026 \\\"x\\\"\",\n"
                          "1,1,4711,\"12:00\",\"second \\u003Cb\\u003E\"]"),
            std::string::npos)
      << messages;
  // The contact's share names its pages and, for each word, the pages and
  // how many messages there hold it; the account's part of a word comes
  // from it.
  EXPECT_EQ(test::ReadFile(search + "4711.words"),
            "tovalmere search words 1\npages 1\n4711-all\n"
            "b 0 1\nfirst 0 1\nsecond 0 1\nx 0 1\n");
  const std::string part = test::ReadFile(
      search + "words" + test::Sep() +
      std::to_string(AccountWords::PartOf("first")) + ".js");
  EXPECT_NE(part.find("\"first\":\"0,1\""), std::string::npos) << part;
  const std::string manifest = test::ReadFile(search + "manifest.js");
  EXPECT_NE(manifest.find(std::to_string(AccountWords::PartOf("second"))),
            std::string::npos);
}

TEST_F(HtmlSinkTest, LongHistoryGetsAnOverviewAndAPagePerPeriod) {
  // 8 messages in 2022 fit a page; 2023's 12 do not and go by month.
  std::vector<Record> records;
  for (int i = 0; i < 8; ++i)
    records.push_back(Message(kContact, 44562.5 + i * 30, "m"));
  for (int i = 0; i < 12; ++i)
    records.push_back(Message(kContact, 44927.5 + i * 25, "m"));
  test::WriteFile(folder_ + std::to_string(kContact),
                  test::HistoryBytes(records));
  ASSERT_TRUE(Export(DefaultFileSystem(), 10)) << err_;
  const std::string overview = Page("4711.html");
  EXPECT_NE(overview.find("href=\"4711-2022.html\""), std::string::npos)
      << overview;
  EXPECT_NE(overview.find("href=\"4711-2023-09.html\""), std::string::npos);
  EXPECT_NE(
      Page("4711-2023-01.html").find("rel=\"prev\" href=\"4711-2022.html\""),
      std::string::npos);
  EXPECT_NE(
      Page("4711-2022.html").find("rel=\"next\" href=\"4711-2023-01.html\""),
      std::string::npos);
}

// Every file under folder, by its path there.
std::map<std::string, std::string> FilesUnder(const std::string& folder) {
  namespace fsys = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& e : fsys::recursive_directory_iterator(fsys::u8path(folder)))
    if (e.is_regular_file()) {
      files[fsys::relative(e.path(), fsys::u8path(folder)).u8string()] =
          test::ReadFile(e.path().u8string());
    }
  return files;
}

TEST_F(HtmlSinkTest, PagesMadeAheadAreThoseOfOneThread) {
  // Contacts of very different sizes, so that they end out of order; some
  // span several pages, one is damaged.
  for (int32_t c = 1; c <= 24; ++c) {
    std::vector<Record> records;
    const int n = c % 5 == 0 ? 400 : c % 3 == 0 ? 1 : 30;
    for (int i = 0; i < n; ++i) {
      records.push_back(Message(i % 2 == 0 ? c : kOwner, 44562.5 + i * 3.7,
                                "word" + std::to_string(i % 17) + " & more"));
    }
    std::string bytes = test::HistoryBytes(records);
    if (c == 7) bytes.insert(bytes.size() / 2, std::string(9, '\xFF'));
    test::WriteFile(folder_ + std::to_string(c), bytes);
  }
  // The platform's file system gets threads that make contacts ahead; any
  // other, here one that passes every call on, the calling thread alone.
  ASSERT_TRUE(Export(DefaultFileSystem(), 100)) << err_;
  std::map<std::string, std::string> threaded = FilesUnder(out_);
  out_ = dir_.path() + "export-again";  // not into the first: nothing to carry
  test::FaultFileSystem fs(DefaultFileSystem());
  ASSERT_TRUE(Export(&fs, 100)) << err_;
  const auto one_thread = FilesUnder(out_);
  EXPECT_GT(threaded.size(), 24u * 2);
  ASSERT_EQ(threaded.size(), one_thread.size());
  for (const auto& f : one_thread)
    EXPECT_EQ(threaded[f.first], f.second) << f.first;
}

TEST_F(HtmlSinkTest, AFailedExportLeavesNothingUnderEitherName) {
  test::WriteFile(folder_ + "1", test::RecordBytes(Message(1, 45000, "hello")));
  test::WriteFile(folder_ + "2", test::RecordBytes(Message(2, 45000, "there")));
  ASSERT_TRUE(Export(DefaultFileSystem())) << err_;
  const std::string before = test::ReadFile(out_ + test::Sep() + "index.html");
  test::WriteFile(folder_ + "3", test::RecordBytes(Message(3, 45000, "new")));

  // Every write of the export fails in turn; the earlier export stays
  // whole. Its contacts are made anew (its record of them gone) or, the
  // second time, carried over.
  test::FaultFileSystem fs(DefaultFileSystem());
  ASSERT_TRUE(Export(&fs)) << err_;
  const std::string record = out_ + test::Sep() + ".tovalmere-contacts";
  const std::string kept = test::ReadFile(record);
  for (const bool carried : {false, true}) {
    auto restore = [&] {
      test::WriteFile(out_ + test::Sep() + "index.html", before);
      if (carried) {
        test::WriteFile(record, kept);
      } else if (test::FileExists(record)) {
        test::RemoveFile(record);
      }
    };
    restore();
    fs.Reset();
    ASSERT_TRUE(Export(&fs)) << err_;
    // Carried over, the contacts and the files whose bytes stay the same
    // are kept rather than written.
    const int writes = fs.steps(test::Step::kWrite);
    ASSERT_GT(writes, carried ? 2 : 5);
    for (int n = 1; n <= writes; ++n) {
      restore();
      fs.FailAt(test::Step::kWrite, n);
      EXPECT_FALSE(Export(&fs)) << n << " " << carried;
      EXPECT_EQ(test::ReadFile(out_ + test::Sep() + "index.html"), before)
          << n;
      EXPECT_FALSE(test::FileExists(out_ + ".tmp")) << n;
    }
  }
  fs.Reset();
  ASSERT_TRUE(Export(&fs)) << err_;
  EXPECT_NE(test::ReadFile(out_ + test::Sep() + "index.html").find(">3</a>"),
            std::string::npos);
  EXPECT_FALSE(test::FileExists(out_ + ".old"));
}

TEST_F(HtmlSinkTest, AFolderThatIsNoExportIsLeftAlone) {
  test::WriteFile(folder_ + "1", test::RecordBytes(Message(1, 45000, "hello")));
  const std::string mine = dir_.SubDir("export") + "thesis.txt";
  test::WriteFile(mine, "years of work");
  EXPECT_FALSE(Export(DefaultFileSystem()));
  EXPECT_NE(err_.find("no export of this tool"), std::string::npos) << err_;
  EXPECT_EQ(test::ReadFile(mine), "years of work");
  EXPECT_FALSE(test::FileExists(out_ + ".tmp"));
}

}  // namespace
}  // namespace tovalmere
