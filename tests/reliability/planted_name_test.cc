// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Names planted in a history folder by someone who may write into it: a
// link under a working-file or backup name leads nowhere, a history kept
// under a link is changed where it points and stays a link, and a file that
// was there before a failed step stays as it was.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/rewrite.h"
#include "history/scramble.h"
#include "testing/file_helpers.h"
#include "testing/host_calls.h"
#include "testing/jimm_test_util.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

namespace fsys = std::filesystem;
using test::Record;

constexpr int32_t kOwner = 100;
constexpr int32_t kContact = 555;

Record Msg(int32_t sender, double time, const std::string& plain) {
  std::string text = plain;
  ScrambleText(&text[0], text.size(), sender);
  return Record{1, sender, time, 4, text};
}

std::string History(std::vector<double> times) {
  std::vector<Record> records;
  for (double t : times) records.push_back(Msg(kContact, t, "m"));
  return test::HistoryBytes(records);
}

// A symbolic link; false where the system (Wine) makes none.
bool Link(const std::string& to, const std::string& name) {
  std::error_code ec;
  fsys::create_symlink(to, name, ec);
  return !ec && fsys::is_symlink(name, ec);
}

bool IsLink(const std::string& path) {
  std::error_code ec;
  return fsys::is_symlink(path, ec);
}

bool IsRegular(const std::string& path) {
  std::error_code ec;
  return fsys::is_regular_file(fsys::symlink_status(path, ec));
}

fsys::perms Mode(const std::string& path) {
  std::error_code ec;
  return fsys::status(path, ec).permissions();
}

// One folder with what each operation needs: a/ the source account, b/ the
// target, where the history b/555 is worked on.
struct Folders {
  test::TempDir dir;
  std::string a = dir.SubDir("a");
  std::string b = dir.SubDir("b");
  std::string victim = dir.File("victim");
};

struct Operation {
  const char* name;
  // Puts the files in place; returns the name (in b/) the operation's
  // working file or backup takes.
  std::function<std::string(Folders&)> set_up;
  // Runs it; true when it reports success.
  std::function<bool(Folders&)> run;
  // What b/555 must hold afterwards (from its bytes).
  std::function<bool(const std::string&)> result;
};

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = {
      {"add, appended",
       [](Folders& f) {
         test::WriteFile(f.b + "555", History({100, 300}));
         return f.b + "555.tmp";
       },
       [](Folders& f) {
         return test::HostAddMessage(DefaultFileSystem(), f.b + "555", 1,
                                     kContact, 400, "new") == kAddOk;
       },
       [](const std::string& h) { return h.size() == History({1, 2}).size() + 40; }},
      {"add, copied",
       [](Folders& f) {
         test::WriteFile(f.b + "555", History({100, 300}));
         return f.b + "555.tmp";
       },
       [](Folders& f) {
         return test::HostAddMessage(DefaultFileSystem(), f.b + "555", 1,
                                     kContact, 200, "new") == kAddOk;
       },
       [](const std::string& h) {
         return h.size() == History({1, 2}).size() + 40;
       }},
      {"add, new history",
       [](Folders& f) { return f.b + "555.tmp"; },
       [](Folders& f) {
         return test::HostAddMessage(DefaultFileSystem(), f.b + "555", 1,
                                     kContact, 200, "new") == kAddNewFile;
       },
       [](const std::string& h) { return h.size() == 40u; }},
      {"add, backup of a damaged history",
       [](Folders& f) {
         test::WriteFile(f.b + "555", History({100, 300}) + "junk");
         return f.b + "555.bak";
       },
       [](Folders& f) {
         return test::HostAddMessage(DefaultFileSystem(), f.b + "555", 1,
                                     kContact, 200, "new") == kAddOk;
       },
       [](const std::string& h) {
         return h.size() == History({1, 2}).size() + 40;
       }},
      {"splicing, copy",
       [](Folders& f) {
         test::WriteFile(f.a + "555", History({100, 200}));
         test::WriteFile(f.b + "777", test::HistoryBytes({Msg(kOwner, 5, "x")}));
         return f.b + "555.tmp";
       },
       [](Folders& f) {
         std::string report;
         return test::HostSplicing(DefaultFileSystem(), f.a, f.b, &report) ==
                    kSplicingOk &&
                report.find("555 - copied") != std::string::npos;
       },
       [](const std::string& h) { return h == History({100, 200}); }},
      {"splicing, merge",
       [](Folders& f) {
         test::WriteFile(f.a + "555", History({200}));
         test::WriteFile(f.b + "555", History({100, 300}));
         return f.b + "555.tmp";
       },
       [](Folders& f) {
         std::string report;
         return test::HostSplicing(DefaultFileSystem(), f.a, f.b, &report) ==
                    kSplicingOk &&
                report.find("add messages: 1") != std::string::npos;
       },
       [](const std::string& h) { return h == History({100, 200, 300}); }},
      {"rewrite",
       [](Folders& f) {
         test::WriteFile(f.b + "555", History({300, 100}));
         return f.b + "555.ttt";
       },
       [](Folders& f) {
         return RewriteHistoryInOrder(DefaultFileSystem(), f.b + "555",
                                      nullptr)
             .ok();
       },
       // Put in order: rewritten, as long as before.
       [](const std::string& h) {
         return h != History({300, 100}) && h.size() == History({1, 2}).size();
       }},
      {"renum",
       [](Folders& f) {
         test::WriteFile(f.b + "444", History({200}));
         test::WriteFile(f.b + "555", History({100}));
         return f.b + "555.tmp";
       },
       [](Folders& f) {
         return test::HostRenum(DefaultFileSystem(), f.b + "444",
                                f.b + "555") == 0;
       },
       [](const std::string& h) { return h.size() == History({1, 2}).size(); }},
      {"jimm conversion",
       [](Folders& f) {
         test::JimmRecord r;
         r.message = "hello";
         test::WriteFile(f.b + "jimm__555",
                         test::JimmFileBytes("555", test::Numbered({r})));
         test::WriteFile(f.b + "555", "old");
         return f.b + "555.tmp";
       },
       [](Folders& f) {
         return test::HostJimm(DefaultFileSystem(), kOwner, f.b)
                    .find(" - convert in ") != std::string::npos;
       },
       [](const std::string& h) { return h.size() == 37 + 5; }},
  };
  return ops;
}

// Every operation, with a link planted under the name it writes beside
// the history: the file the link points to keeps its bytes and its mode,
// the history is a plain file with the change in it.
TEST(PlantedNameTest, LinkUnderAWorkingNameLeadsNowhere) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    Folders f;
    const std::string planted = op.set_up(f);
    test::WriteFile(f.victim, "not yours");
    fsys::permissions(f.victim, fsys::perms::owner_read | fsys::perms::owner_write);
    if (!Link(f.victim, planted)) {
      GTEST_SKIP() << "the system makes no symbolic links here";
    }
    ASSERT_TRUE(op.run(f));
    EXPECT_EQ("not yours", test::ReadFile(f.victim));
    EXPECT_EQ(fsys::perms::owner_read | fsys::perms::owner_write,
              Mode(f.victim));
    EXPECT_TRUE(IsRegular(f.b + "555"));
    EXPECT_TRUE(op.result(test::ReadFile(f.b + "555")));
    // A backup name that was taken goes to the next free one; a working
    // name is cleared as it is made.
    if (planted.find(".bak") == std::string::npos && !IsLink(planted)) {
      EXPECT_FALSE(test::FileExists(planted));
    }
  }
}

// The same operations on a history that is itself a link to a file in
// another folder: the change happens there, beside it, and the link stays.
TEST(PlantedNameTest, HistoryUnderALinkIsChangedWhereItPoints) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    Folders f;
    op.set_up(f);
    const std::string kept = f.dir.SubDir("kept") + "555";
    std::error_code ec;
    if (!test::FileExists(f.b + "555")) continue;  // a new history: no link
    fsys::rename(f.b + "555", kept, ec);
    ASSERT_FALSE(ec);
    if (!Link(kept, f.b + "555")) {
      GTEST_SKIP() << "the system makes no symbolic links here";
    }
    ASSERT_TRUE(op.run(f));
    EXPECT_TRUE(IsLink(f.b + "555"));
    EXPECT_TRUE(op.result(test::ReadFile(kept)));
    for (const std::string& n : test::NamesIn(f.b)) {
      EXPECT_EQ(std::string::npos, n.find("555.")) << n;
    }
  }
}

// A link that leads nowhere is a history that cannot be opened: nothing is
// made through it.
TEST(PlantedNameTest, DanglingHistoryLinkFails) {
  Folders f;
  if (!Link(f.dir.File("gone"), f.b + "555")) {
    GTEST_SKIP() << "the system makes no symbolic links here";
  }
  EXPECT_EQ(kAddFailed, test::HostAddMessage(DefaultFileSystem(), f.b + "555",
                                             1, kContact, 200, "new"));
  test::WriteFile(f.a + "555", History({100}));
  test::WriteFile(f.b + "777", test::HistoryBytes({Msg(kOwner, 5, "x")}));
  std::string report;
  EXPECT_EQ(kSplicingOk,
            test::HostSplicing(DefaultFileSystem(), f.a, f.b, &report));
  EXPECT_NE(std::string::npos, report.find("555 - error: ")) << report;
  EXPECT_FALSE(test::FileExists(f.dir.File("gone")));
  EXPECT_TRUE(IsLink(f.b + "555"));
}

// What else may be under a working name: a writable file is replaced by a
// new one (a hard link to another file included, which keeps its bytes); a
// read-only file or a folder stays and the step fails, the byte copy's
// included.
TEST(PlantedNameTest, WhatIsUnderAWorkingName) {
  {
    Folders f;
    test::WriteFile(f.b + "555", History({100, 300}));
    test::WriteFile(f.victim, "not yours");
    std::error_code ec;
    fsys::create_hard_link(f.victim, f.b + "555.tmp", ec);
    if (ec) test::WriteFile(f.b + "555.tmp", "stale");
    EXPECT_EQ(kAddOk, test::HostAddMessage(DefaultFileSystem(), f.b + "555", 1,
                                           kContact, 200, "new"));
    EXPECT_EQ("not yours", test::ReadFile(f.victim));
    EXPECT_FALSE(test::FileExists(f.b + "555.tmp"));
    EXPECT_EQ(History({1, 2}).size() + 40, test::ReadFile(f.b + "555").size());
  }
  {
    Folders f;
    if (test::ReadOnlyIsIgnoredByHost(f.dir)) {
      GTEST_SKIP() << "read-only files are writable here (Wine as root)";
    }
    // Both ways the folder merge copies: by bytes (no reference file in the
    // target) and event by event (one of another owner).
    for (bool by_bytes : {true, false}) {
      SCOPED_TRACE(by_bytes ? "byte copy" : "event copy");
      test::TempDir d;
      const std::string a = d.SubDir("a"), b = d.SubDir("b");
      test::WriteFile(a + "5", test::HistoryBytes({Msg(kOwner, 1, "x")}));
      if (!by_bytes) {
        test::WriteFile(b + "7", test::HistoryBytes({Msg(kOwner + 1, 1, "y")}));
      }
      test::WriteFile(b + "5.tmp", "stale");
      test::MakeReadOnly(b + "5.tmp");
      std::string report;
      EXPECT_EQ(kSplicingOk,
                test::HostSplicing(DefaultFileSystem(), a, b, &report));
      EXPECT_NE(std::string::npos, report.find("5 - error: ")) << report;
      EXPECT_EQ("stale", test::ReadFile(b + "5.tmp"));
      EXPECT_FALSE(test::FileExists(b + "5"));
    }
    test::WriteFile(f.b + "555", History({100, 300}));
    f.dir.SubDir("b" + std::string(1, test::Sep()) + "555.tmp");
    EXPECT_EQ(kAddFailed, test::HostAddMessage(DefaultFileSystem(),
                                               f.b + "555", 1, kContact, 200,
                                               "new"));
    EXPECT_EQ(History({100, 300}), test::ReadFile(f.b + "555"));
  }
}

}  // namespace
}  // namespace tovalmere
