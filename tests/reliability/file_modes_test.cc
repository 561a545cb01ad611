// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Private stays private: a file made from another takes that file's
// permission bits, on every path; a file made from nothing gets the bits a
// new file gets. POSIX only (Windows files take their folder's rules).

#include <sys/stat.h>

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

using test::Record;

// The text is scrambled in place with the sender's number before it goes into the record, so a
// history built from these records holds its text in scrambled form.
Record Msg(int32_t sender, double time) {
  std::string text = "text";
  ScrambleText(&text[0], text.size(), sender);
  return Record{1, sender, time, 4, text};
}

// Records are written in the order of times, with no sorting, so {3, 1} gives a history that is
// out of order. Every event has the one sender.
std::string History(int32_t sender, std::vector<double> times) {
  std::vector<Record> records;
  for (double t : times) records.push_back(Msg(sender, t));
  return test::HistoryBytes(records);
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A file that is
// missing gives 0, which no case with a nonzero want can match.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The bits are set by chmod after the write because the umask does not filter chmod, so the file
// gets exactly mode. A failed assertion leaves only this function, and the calling case runs on.
void Put(const std::string& path, const std::string& bytes, mode_t mode) {
  test::WriteFile(path, bytes);
  ASSERT_EQ(0, ::chmod(path.c_str(), mode));
}

// The bits a file made from nothing gets.
mode_t NewFileMode() {
  // The umask can be read only by setting it, so it is 0 for a moment, for the whole process,
  // until the next line puts it back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a umask of 022 this is 0666 & ~022 = 0644.
  return 0666 & ~mask;
}

struct Case {
  const char* name;
  // Makes the files in a/ and b/, runs the operation; true on success.
  std::function<bool(const std::string& a, const std::string& b)> run;
  const char* checked;  // in b/
  mode_t want;          // 0: as a new file
};

TEST(FileModesTest, MadeFromAnotherTakesItsBits) {
  const std::vector<Case> cases = {
      {"add, copied: the history's own",
       [](const std::string&, const std::string& b) {
         // The message added below has time 2, between 1 and 3, so it cannot simply be appended:
         // the history is copied, and the copy has to take over 0640.
         Put(b + "5", History(5, {1, 3}), 0640);
         return test::HostAddMessage(DefaultFileSystem(), b + "5", 1, 5, 2,
                                     "x") == kAddOk;
       },
       "5", 0640},
      {"add, new history",
       [](const std::string&, const std::string& b) {
         return test::HostAddMessage(DefaultFileSystem(), b + "5", 1, 5, 2,
                                     "x") == kAddNewFile;
       },
       "5", 0},
      {"add, backup of a damaged history",
       [](const std::string&, const std::string& b) {
         // The trailing bytes make the history damaged, and the backup made of it is what this
         // case checks.
         Put(b + "5", History(5, {1, 3}) + "junk", 0600);
         return test::HostAddMessage(DefaultFileSystem(), b + "5", 1, 5, 2,
                                     "x") == kAddOk;
       },
       "5.bak", 0600},
      {"rewrite",
       [](const std::string&, const std::string& b) {
         Put(b + "5", History(5, {3, 1}), 0600);
         return RewriteHistoryInOrder(DefaultFileSystem(), b + "5").ok();
       },
       "5", 0600},
      {"splicing, byte copy: the source's",
       [](const std::string& a, const std::string& b) {
         Put(a + "5", History(5, {1}), 0600);
         std::string report;
         // Splicing can answer kSplicingOk although a single contact failed, so the report is
         // searched as well.
         return test::HostSplicing(DefaultFileSystem(), a, b, &report) ==
                    kSplicingOk &&
                report.find("5 - copied") != std::string::npos;
       },
       "5", 0600},
      {"splicing, event copy: the source's",
       [](const std::string& a, const std::string& b) {
         // Sender 111 is not contact 5, so it counts as the owner here. The file b/7 shows owner
         // 222, and the difference forces the copy event by event.
         Put(a + "5", History(111, {1}), 0600);
         Put(b + "7", History(222, {1}), 0644);
         std::string report;
         return test::HostSplicing(DefaultFileSystem(), a, b, &report) ==
                    kSplicingOk &&
                report.find("5 - copied with change uin") != std::string::npos;
       },
       "5", 0600},
      {"splicing, merge: the target's own",
       [](const std::string& a, const std::string& b) {
         // The two modes differ so that the result tells whose bits were kept: 0600 is the
         // target's, 0644 the source's.
         Put(a + "5", History(5, {2}), 0644);
         Put(b + "5", History(5, {1}), 0600);
         std::string report;
         return test::HostSplicing(DefaultFileSystem(), a, b, &report) ==
                    kSplicingOk &&
                report.find("add messages: 1") != std::string::npos;
       },
       "5", 0600},
      {"renum: the target's own",
       [](const std::string&, const std::string& b) {
         Put(b + "4", History(4, {2}), 0644);
         Put(b + "5", History(5, {1}), 0640);
         return test::HostRenum(DefaultFileSystem(), b + "4", b + "5") == 0;
       },
       "5", 0640},
      {"jimm conversion: the Jimm file's",
       [](const std::string&, const std::string& b) {
         test::JimmRecord r;
         r.message = "hello";
         Put(b + "jimm__5", test::JimmFileBytes("5", test::Numbered({r})),
             0600);
         return test::HostJimm(DefaultFileSystem(), 100, b).find(
                    " - convert in 5") != std::string::npos;
       },
       "5", 0600},
      {"jimm conversion over an older file: the Jimm file's",
       [](const std::string&, const std::string& b) {
         test::JimmRecord r;
         r.message = "hello";
         Put(b + "jimm__5", test::JimmFileBytes("5", test::Numbered({r})),
             0600);
         // Unlike in a merge, the older file's 0644 must not survive: the content comes from the
         // Jimm file, and so do the bits.
         Put(b + "5", "old", 0644);
         return test::HostJimm(DefaultFileSystem(), 100, b).find(
                    " - convert in 5") != std::string::npos;
       },
       "5", 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, since most cases use the name 5 and some need it absent from b/.
    test::TempDir dir;
    const std::string a = dir.SubDir("a"), b = dir.SubDir("b");
    // Checked before the mode: after a failed operation the file from Put could still carry the
    // wanted bits and pass.
    ASSERT_TRUE(c.run(a, b));
    EXPECT_EQ(c.want != 0 ? c.want : NewFileMode(), ModeOf(b + c.checked));
  }
}

}  // namespace
}  // namespace tovalmere
