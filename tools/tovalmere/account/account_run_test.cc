// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/account_run.h"

#include <cmath>
#include <sstream>

#include "gtest/gtest.h"
#include "history/scramble.h"
#include "testing/file_helpers.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

test::Record Message(int32_t sender, double time,
                     const std::string& text = "hi") {
  test::Record r;
  r.sender = sender;
  r.time = time;
  r.text = text;
  ScrambleText(&r.text[0], r.text.size(), sender);
  return r;
}

// Writes down what the run hands it, one line a call.
class Trace : public AccountVisitor {
 public:
  std::string lines;
  WalkOptions::Text TextForm() const override {
    return WalkOptions::Text::kUtf8;
  }
  Status Unread(const AccountEntry& e, const Status& opened, HistoryKind kind,
                const std::string& why) override {
    lines += "unread " + e.name + (opened.ok() ? "" : " failed") + " " +
             std::to_string(static_cast<int>(kind)) + " " + why + "\n";
    return Status::OK();
  }
  Status Begin(const AccountEntry& e) override {
    lines += "begin " + e.name + "\n";
    return Status::OK();
  }
  Status Piece(const WalkPiece& p) override {
    lines +=
        "  " + std::to_string(static_cast<int>(p.kind)) + " " + p.text + "\n";
    return Status::OK();
  }
  Status End(const AccountEntry& e, const Status& read,
             const ContactTally& t) override {
    lines += "end " + e.name + (read.ok() ? "" : " failed") + " " +
             std::to_string(t.all.in) + "/" + std::to_string(t.all.out) +
             " damaged " + std::to_string(t.damaged_bytes) + "\n";
    return Status::OK();
  }
};

TEST(AccountRunTest, WalksEveryHistoryInContactOrder) {
  test::TempDir dir;
  test::WriteFile(dir.File("20"),
                  test::HistoryBytes({Message(20, 40000), Message(9, 40001)}));
  test::WriteFile(dir.File("3"),
                  test::HistoryBytes({Message(9, 40000)}) + "junk");
  test::WriteFile(dir.File("100"), std::string("\xFD\xFF\xFF\xFF", 4));
  test::WriteFile(dir.File("7"), "");
  test::WriteFile(dir.File("notes"), "not a contact");

  std::ostringstream out, err;
  Console console{&out, &err, false};
  AccountRequest request;
  request.folder = dir.path();
  request.codepage.mode = CodePageChoice::Mode::kNamed;
  request.codepage.codepage = 1251;
  AccountRun run;
  ASSERT_TRUE(run.Open(DefaultFileSystem(), request, &console));
  EXPECT_EQ(4u, run.entries().size());
  EXPECT_EQ(2 * 39 + 39 + 4 + 4, run.total_bytes());
  EXPECT_EQ(1251, run.codepage());

  Trace trace;
  ASSERT_TRUE(run.Walk(&trace).ok());
  const std::string protected_kind =
      std::to_string(static_cast<int>(HistoryKind::kProtected));
  const std::string not_history =
      std::to_string(static_cast<int>(HistoryKind::kNotHistory));
  EXPECT_EQ(
      "begin 3\n  0 hi\n  1 \nend 3 0/1 damaged 4\n"
      "unread 7 " +
          not_history +
          " not a history file (shorter than four bytes)\n"
          "begin 20\n  0 hi\n  0 hi\nend 20 1/1 damaged 0\n"
          "unread 100 " +
          protected_kind + " protected history: its content cannot be read\n",
      trace.lines);
  // The file whose name is no number is named, not read.
  EXPECT_EQ("tovalmere: " + dir.path() +
                ": skipped 1 file not named by a contact number: notes\n",
            err.str());

  // A failure the visitor returns stops the walk there.
  class Stopping final : public Trace {
   public:
    Status Piece(const WalkPiece& p) override {
      Trace::Piece(p);
      return Status::IOError("out", "disk full");
    }
  } stopping;
  EXPECT_TRUE(run.Walk(&stopping).IsIOError());
  EXPECT_EQ("begin 3\n  0 hi\n", stopping.lines);
}

TEST(AccountRunTest, OneContactAndFoldersWithoutHistories) {
  test::TempDir dir;
  test::WriteFile(dir.File("20"), test::HistoryBytes({Message(20, 40000)}));
  const struct {
    bool has_contact;
    int32_t contact;
    bool needs_histories;
    bool opens;
    size_t entries;
    const char* err;
  } cases[] = {
      {true, 20, true, true, 1, ""},
      {true, 21, false, true, 0, ""},
      {true, 21, true, false, 0, "no history of contact 21 there"},
      {false, 0, true, true, 1, ""},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    Console console{&out, &err, false};
    AccountRequest request;
    request.folder = dir.path();
    request.has_contact = c.has_contact;
    request.contact = c.contact;
    request.texts = false;
    request.needs_histories = c.needs_histories;
    AccountRun run;
    EXPECT_EQ(c.opens, run.Open(DefaultFileSystem(), request, &console))
        << c.contact;
    EXPECT_EQ(c.entries, run.entries().size()) << c.contact;
    EXPECT_NE(std::string::npos, err.str().find(c.err)) << err.str();
  }
  std::ostringstream out, err;
  Console console{&out, &err, false};
  AccountRequest request;
  request.folder = dir.File("missing");
  AccountRun run;
  EXPECT_FALSE(run.Open(DefaultFileSystem(), request, &console));
  EXPECT_NE(std::string::npos, err.str().find("no such folder")) << err.str();
}

TEST(AccountRunTest, AWindowKeepsItsMessagesAndTheDamageAfterThem) {
  test::TempDir dir;
  const std::string junk = "\x01\x02\x03";
  test::Record untimed = Message(9, 0, "untimed");
  untimed.msg_type = 6;  // its time is fitted between its neighbours
  test::Record undated = Message(20, std::nan(""), "undated");
  test::WriteFile(
      dir.File("20"),
      test::HistoryBytes({Message(20, 40000, "before")}) + junk +
          test::HistoryBytes({Message(20, 40001, "since"), untimed,
                              Message(9, 40002, "inside")}) +
          junk + junk.substr(1) +
          test::HistoryBytes({undated, Message(20, 40003, "until")}) + junk);
  // A history without a message keeps its damage (here a record cut short
  // before its fixed part): nothing tells its time.
  test::WriteFile(dir.File("30"),
                  test::HistoryBytes({Message(30, 1)}).substr(0, 4) + "\x01\x02");

  std::ostringstream out, err;
  Console console{&out, &err, false};
  AccountRequest request;
  request.folder = dir.path();
  request.codepage.mode = CodePageChoice::Mode::kNamed;
  request.codepage.codepage = 1252;
  request.window.has_since = true;
  request.window.since = 40001;
  request.window.has_until = true;
  request.window.until = 40003;
  AccountRun run;
  ASSERT_TRUE(run.Open(DefaultFileSystem(), request, &console));
  Trace trace;
  ASSERT_TRUE(run.Walk(&trace).ok());
  EXPECT_EQ(
      "begin 20\n  0 since\n  0 untimed\n  0 inside\n  1 \n"
      "end 20 1/2 damaged 5\n"
      "begin 30\n  2 \nend 30 0/0 damaged 0\n",
      trace.lines);

  // One bound alone; a time that is no date is in neither.
  for (bool since : {true, false}) {
    AccountRequest one = request;
    one.window.has_since = since;
    one.window.has_until = !since;
    AccountRun run;
    ASSERT_TRUE(run.Open(DefaultFileSystem(), one, &console));
    Trace trace;
    ASSERT_TRUE(run.Walk(&trace).ok());
    EXPECT_EQ(since ? std::string::npos : 0u, trace.lines.find("begin 20\n  0 before\n"))
        << trace.lines;
    EXPECT_EQ(since, trace.lines.find("  0 until\n") != std::string::npos)
        << trace.lines;
    EXPECT_EQ(std::string::npos, trace.lines.find("undated")) << trace.lines;
  }
}

}  // namespace
}  // namespace tovalmere
