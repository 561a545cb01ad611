// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "search/search_scan.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/file_system_wrapper.h"
#include "testing/file_helpers.h"
#include "testing/test_util.h"
#include "testing/tool_runner.h"

namespace tovalmere {
namespace {

// Says ThreadSafe() as asked, and notes every thread that opened a file.
class ThreadNoting final : public FileSystemWrapper {
 public:
  ThreadNoting(FileSystem* base, bool thread_safe)
      : FileSystemWrapper(base), thread_safe_(thread_safe) {}
  bool ThreadSafe() const override { return thread_safe_; }
  Status OpenExisting(const std::string& path, Access access, Share share,
                      std::unique_ptr<RawFile>* file) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      openers_.push_back(std::this_thread::get_id());
    }
    return FileSystemWrapper::OpenExisting(path, access, share, file);
  }
  std::vector<std::thread::id> openers() {
    std::lock_guard<std::mutex> lock(mu_);
    return openers_;
  }

 private:
  const bool thread_safe_;
  std::mutex mu_;
  std::vector<std::thread::id> openers_;
};

// Every history's hits come out once, in the order of the account and of
// each file, however many threads read ahead; a file system that takes
// calls from one thread only is read by the caller alone.
TEST(SearchScanTest, HitsInOrderWhateverReadsThem) {
  test::TempDir dir;
  const std::string account = dir.SubDir("account");
  const int contacts = 40;
  size_t want_hits = 0;
  for (int c = 1; c <= contacts; ++c) {
    std::vector<test::Message> messages;
    for (int m = 0; m < 30; ++m) {
      const bool hit = (m + c) % 7 == 0;
      want_hits += hit;
      messages.push_back({c, 39512.5 + m, hit ? u"a needle here" : u"hay"});
    }
    test::WriteFile(account + std::to_string(1000 + c),
                    test::History(messages));
  }
  TextQuery query;
  std::string why;
  ASSERT_TRUE(TextQuery::Parse("needle", false, &query, &why)) << why;

  std::vector<std::string> first;  // the hits of the first run
  const struct {
    bool thread_safe;
    int threads;
  } kCases[] = {{false, 0}, {false, 8}, {true, 1}, {true, 4}, {true, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "thread safe " << c.thread_safe
                                    << ", " << c.threads << " threads");
    ThreadNoting fs(DefaultFileSystem(), c.thread_safe);
    std::vector<AccountEntry> entries;
    ASSERT_TRUE(ListAccount(&fs, account, nullptr, &entries).ok());
    ASSERT_EQ(static_cast<size_t>(contacts), entries.size());
    ScanOptions options;
    options.threads = c.threads;
    std::vector<std::string> hits;
    size_t next = 0;
    ScanAccount(&fs, entries, query, options,
                [&](size_t i, ScanResult* r, int64_t bytes) {
                  EXPECT_EQ(next, i);
                  EXPECT_GE(bytes, 0);
                  if (r == nullptr) return;
                  ++next;
                  EXPECT_TRUE(r->status.ok()) << r->status.ToString();
                  for (const SearchHit& h : r->hits) {
                    EXPECT_EQ(entries[i].contact, h.contact);
                    hits.push_back(std::to_string(h.contact) + "@" +
                                   std::to_string(h.offset));
                  }
                });
    EXPECT_EQ(entries.size(), next);
    EXPECT_EQ(want_hits, hits.size());
    if (first.empty()) first = hits;
    EXPECT_EQ(first, hits);
    const std::vector<std::thread::id> openers = fs.openers();
    EXPECT_FALSE(openers.empty());
    if (!c.thread_safe) {
      for (const std::thread::id& id : openers)
        EXPECT_EQ(std::this_thread::get_id(), id);
    }
  }
}

}  // namespace
}  // namespace tovalmere
