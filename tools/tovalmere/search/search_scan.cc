// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "search/search_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "codepage/codepage.h"
#include "account/history_walk.h"
#include "search/word_rule.h"
#include "text/utf8_table.h"

namespace tovalmere {

namespace {

// The code page's bytes folded in place to the byte of their key
// (word_rule.h), and the query's needles in the same bytes.
class ByteFolding {
 public:
  ByteFolding(const Utf8Table& table, const TextQuery& query) {
    usable_ = true;
    for (int b = 0; b < 256; ++b) {
      units_[b] = table.Unit(static_cast<unsigned char>(b));
      fold_[b] = static_cast<char>(b);
    }
    for (int b = 0; b < 256; ++b) {
      const char32_t key = WordKey(units_[b]);
      // A mark that counts for nothing would join the bytes around it.
      if (key == 0 && units_[b] != 0) usable_ = false;
      for (int c = 0; c < 256; ++c) {
        if (units_[c] == key) {
          fold_[b] = static_cast<char>(c);
          break;
        }
      }
    }
    for (const std::u16string& needle : query.needles()) {
      std::string bytes;
      for (char16_t u : needle) {
        int found = -1;
        for (int c = 0; c < 256 && found < 0; ++c) {
          if (units_[c] == u && fold_[c] == static_cast<char>(c)) found = c;
        }
        // A unit the code page cannot fold into: look at every text.
        if (found < 0) usable_ = false;
        bytes.push_back(static_cast<char>(found));
      }
      needles_.push_back(bytes);
    }
  }

  // False only when text cannot match.
  bool MayMatch(const std::string& text, std::string* scratch) const {
    if (!usable_) return true;
    scratch->resize(text.size());
    const unsigned char* src =
        reinterpret_cast<const unsigned char*>(text.data());
    char* dst = &(*scratch)[0];
    for (size_t i = 0; i < text.size(); ++i) dst[i] = fold_[src[i]];
    for (const std::string& n : needles_) {
      if (scratch->find(n) == std::string::npos) return false;
    }
    return true;
  }

  void Units(const std::string& text, std::u16string* units) const {
    units->resize(text.size());
    for (size_t i = 0; i < text.size(); ++i)
      (*units)[i] = units_[static_cast<unsigned char>(text[i])];
  }

 private:
  char16_t units_[256];
  char fold_[256];
  bool usable_ = false;
  std::vector<std::string> needles_;
};

struct Shared {
  FileSystem* fs;
  const std::vector<AccountEntry>* entries;
  const TextQuery* query;
  const ByteFolding* folding;
  WalkOptions walk;
  std::mutex fs_mutex;  // a FileSystem is called from one thread at a time
  std::atomic<size_t> next{0};
  std::atomic<int64_t> bytes_read{0};
  std::mutex done_mutex;
  std::condition_variable done_cv;
  std::vector<std::unique_ptr<ScanResult>> results;
  std::vector<bool> finished;
};

void ScanOne(Shared* sh, size_t i, ScanResult* r) {
  const AccountEntry& e = (*sh->entries)[i];
  HistoryKind kind;
  std::unique_ptr<HistoryWalk> walk;
  {
    std::lock_guard<std::mutex> lock(sh->fs_mutex);
    r->status = HistoryWalk::Open(sh->fs, e.native_path, true, e.contact,
                                  sh->walk, &kind, &r->skipped, &walk);
  }
  if (!r->status.ok() || !walk) return;
  WalkPiece piece;
  std::string scratch;
  std::u16string units;
  int64_t counted = 0;
  int64_t pieces = 0;
  while (walk->Next(&piece)) {
    if (++pieces % 1024 == 0) {
      const int64_t at = walk->position();
      sh->bytes_read += at - counted;
      counted = at;
    }
    if (piece.kind != WalkPiece::Kind::kEvent) continue;
    if (!sh->folding->MayMatch(piece.text, &scratch)) continue;
    sh->folding->Units(piece.text, &units);
    SearchHit hit;
    if (!sh->query->Match(units, &hit.spans)) continue;
    hit.contact = e.contact;
    hit.file = e.name;
    hit.offset = piece.offset;
    hit.time = piece.time;
    hit.direction_known = piece.direction_known;
    hit.incoming = piece.incoming;
    hit.sender = piece.sender;
    hit.text = units;
    r->hits.push_back(std::move(hit));
  }
  r->status = walk->status();
  sh->bytes_read += e.size - counted;
}

void Worker(Shared* sh) {
  for (;;) {
    const size_t i = sh->next++;
    if (i >= sh->entries->size()) return;
    std::unique_ptr<ScanResult> r(new ScanResult);
    ScanOne(sh, i, r.get());
    std::lock_guard<std::mutex> lock(sh->done_mutex);
    sh->results[i] = std::move(r);
    sh->finished[i] = true;
    sh->done_cv.notify_all();
  }
}

}  // namespace

void ScanAccount(
    FileSystem* fs, const std::vector<AccountEntry>& entries,
    const TextQuery& query, const ScanOptions& options,
    const std::function<void(size_t, ScanResult*, int64_t)>& done) {
  Utf8Table table;
  table.Load(options.codepage);
  const ByteFolding folding(table, query);
  Shared sh;
  sh.fs = fs;
  sh.entries = &entries;
  sh.query = &query;
  sh.folding = &folding;
  sh.walk.text = WalkOptions::Text::kCodePage;
  sh.walk.codepage = options.codepage;
  sh.results.resize(entries.size());
  sh.finished.assign(entries.size(), false);

  int threads = options.threads;
  if (threads <= 0)
    threads =
        std::min(16, static_cast<int>(std::thread::hardware_concurrency()));
  threads = std::max(1, std::min(threads, static_cast<int>(entries.size())));
  // One worker, and so one thread at a time in fs, where fs wants that.
  if (!fs->ThreadSafe()) threads = 1;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(Worker, &sh);

  for (size_t i = 0; i < entries.size(); ++i) {
    std::unique_ptr<ScanResult> r;
    {
      std::unique_lock<std::mutex> lock(sh.done_mutex);
      // Wake now and then to tell the progress even while one long history
      // holds the order up.
      while (!sh.finished[i]) {
        sh.done_cv.wait_for(lock, std::chrono::milliseconds(100));
        if (!sh.finished[i]) {
          lock.unlock();
          done(i, nullptr, sh.bytes_read);
          lock.lock();
        }
      }
      r = std::move(sh.results[i]);
    }
    done(i, r.get(), sh.bytes_read);
  }
  for (std::thread& t : pool) t.join();
}

}  // namespace tovalmere
