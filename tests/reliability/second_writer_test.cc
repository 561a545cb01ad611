// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Another program writing the histories while the library changes them: a
// second process keeps adding messages through AddMessage to an account's
// histories while this one merges another account into it, folds one of
// its contacts into another and puts a third in time order, again and
// again. Afterwards every message either process wrote is in the files.
// POSIX only (fork).

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "history/event_reader.h"
#include "history/rewrite.h"
#include "history/scramble.h"
#include "ops/add_message.h"
#include "ops/renum.h"
#include "ops/splicing.h"
#include "platform/buffered_file.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::Record;

constexpr int32_t kOwner = 777;
constexpr int kChildMessages = 400;

Record Msg(int32_t sender, double time, const std::string& plain) {
  Record r{1, sender, time, 4, plain};
  ScrambleText(&r.text[0], r.text.size(), sender);
  return r;
}

std::string History(int32_t contact, const std::string& tag, double first,
                    int n) {
  std::vector<Record> records;
  for (int i = 0; i < n; ++i) {
    records.push_back(
        Msg(i % 2 ? kOwner : contact, first + i * 0.01,
            tag + " " + std::to_string(i) + std::string(80, '.')));
  }
  return test::HistoryBytes(records);
}

// The plain texts of the complete events of a history.
std::set<std::string> Texts(const std::string& path) {
  std::set<std::string> texts;
  BufferedReader file;
  if (!BufferedReader::OpenExisting(DefaultFileSystem(), path, &file).ok())
    return texts;
  EventReader reader(&file, EventReader::Options());
  Event e;
  while (reader.Next(&e)) {
    std::string text(e.text->Bytes, static_cast<size_t>(e.head.TextLen));
    UnscrambleText(&text[0], text.size(), e.head.SenderUin);
    texts.insert(text);
  }
  return texts;
}

TEST(SecondWriterTest, EveryMessageEitherProcessWroteIsKept) {
  test::TempDir dir;
  const std::string src = dir.SubDir("src"), dst = dir.SubDir("dst");
  const std::vector<int32_t> contacts = {1, 2, 3};
  std::set<std::string> before;  // every message on disk before it starts
  for (int32_t c : contacts) {
    const std::string name = std::to_string(c);
    test::WriteFile(src + name, History(c, "src " + name, 39000.003, 30));
    std::string mine = History(c, "dst " + name, 39000, 30);
    if (c == 3)
      mine = History(c, "dst 3 late", 39010, 2) + mine;  // out of order
    test::WriteFile(dst + name, mine);
    for (const std::string& path : {src + name, dst + name}) {
      for (const std::string& t : Texts(path)) before.insert(t);
    }
  }

  const std::string stored = dir.File("stored");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Adds messages to the three histories in turn, at times after all
    // others, and writes down the ones it was told are stored.
    std::ofstream out(stored);
    for (int i = 0; i < kChildMessages; ++i) {
      const int32_t c = contacts[static_cast<size_t>(i) % contacts.size()];
      NewMessage m;
      m.sender_uin = c;
      m.time = 39100 + i * 0.001;
      m.text = "child " + std::to_string(i);
      AddMessageResult r;
      if (AddMessage(DefaultFileSystem(), dst + std::to_string(c), m, &r)
              .ok()) {
        out << c << ' ' << m.text << '\n';
      }
      out.flush();
      ::usleep(200);
    }
    out.close();
    ::_exit(0);
  }

  // This process: merges, folds and sorts while the child writes.
  int runs = 0;
  for (;; ++runs) {
    SplicingResult splice;
    Splicing(DefaultFileSystem(), src, dst, &splice);
    RenumResult renum;
    RenumberContact(DefaultFileSystem(), dst + "1", dst + "2", &renum);
    RewriteHistoryInOrder(DefaultFileSystem(), dst + "3");
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      break;
    }
  }
  EXPECT_GT(runs, 0);

  // Every message there was is in the histories, and every one the child
  // was told is stored is in its contact's (a message of contact 1 also in
  // 2's, where the fold put it; it stays in 1's).
  std::set<std::string> now;
  for (int32_t c : contacts) {
    for (const std::string& folder : {src, dst}) {
      for (const std::string& t : Texts(folder + std::to_string(c)))
        now.insert(t);
    }
  }
  for (const std::string& t : before) {
    if (t.compare(0, 4, "src ") == 0 || t.compare(0, 4, "dst ") == 0) {
      EXPECT_EQ(1u, now.count(t)) << "lost: " << t;
    }
  }
  std::ifstream in(stored);
  int32_t c = 0;
  std::string word, number;
  int child_stored = 0;
  while (in >> c >> word >> number) {
    const std::string text = word + " " + number;
    EXPECT_EQ(1u, Texts(dst + std::to_string(c)).count(text))
        << "lost: " << text << " of " << c;
    ++child_stored;
  }
  EXPECT_GT(child_stored, kChildMessages / 2);
}

}  // namespace
}  // namespace tovalmere
