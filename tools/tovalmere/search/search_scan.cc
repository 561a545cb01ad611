// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "search/search_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "codepage/codepage.h"
#include "account/history_walk.h"
#include "search/word_rule.h"
#include "text/utf8_table.h"
#include "util/work_ahead.h"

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
    // The caller's buffer is reused from text to text, which saves an allocation each time. It
    // belongs to one thread, while the tables are only read and can be shared.
    scratch->resize(text.size());
    const unsigned char* src =
        reinterpret_cast<const unsigned char*>(text.data());
    char* dst = &(*scratch)[0];
    for (size_t i = 0; i < text.size(); ++i) dst[i] = fold_[src[i]];
    for (const std::string& n : needles_) {
      // Every term must match, so one absent needle rules the text out. Finding them all proves
      // little: "art" is also found inside "party", and Match then decides by whole words.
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
  int codepage;  // for entries without one
  // A folding for each code page the entries are read in.
  std::map<int, std::unique_ptr<ByteFolding>> foldings;
  WalkOptions walk;
  std::atomic<int64_t> bytes_read{0};
};

// Reads history i into *r. tick, when set, is called now and then along
// the way (the caller's own reading, for its progress line).
void ScanOne(Shared* sh, size_t i, ScanResult* r,
             const std::function<void()>& tick) {
  const AccountEntry& e = (*sh->entries)[i];
  WalkOptions options = sh->walk;
  options.codepage = e.codepage != 0 ? e.codepage : sh->codepage;
  const ByteFolding& folding = *sh->foldings.at(options.codepage);
  HistoryKind kind;
  std::unique_ptr<HistoryWalk> walk;
  r->status = HistoryWalk::Open(sh->fs, e.native_path, true, e.contact,
                                options, &kind, &r->skipped, &walk);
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
      if (tick) tick();
    }
    if (piece.kind != WalkPiece::Kind::kEvent) continue;
    if (!folding.MayMatch(piece.text, &scratch)) continue;
    folding.Units(piece.text, &units);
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

}  // namespace

void ScanAccount(
    FileSystem* fs, const std::vector<AccountEntry>& entries,
    const TextQuery& query, const ScanOptions& options,
    const std::function<void(size_t, ScanResult*, int64_t)>& done) {
  Shared sh;
  sh.fs = fs;
  sh.entries = &entries;
  sh.query = &query;
  sh.codepage = options.codepage;
  for (const AccountEntry& e : entries) {
    const int cp = e.codepage != 0 ? e.codepage : options.codepage;
    if (sh.foldings.count(cp) != 0) continue;
    Utf8Table table;
    table.Load(cp);
    sh.foldings[cp].reset(new ByteFolding(table, query));
  }
  sh.walk.text = WalkOptions::Text::kCodePage;
  sh.walk.codepage = options.codepage;
  sh.walk.window = options.window;

  const size_t n = entries.size();
  WorkAhead::Limits limits;
  // Threads only where fs takes calls from several at once; else the
  // caller reads every history itself.
  if (fs->ThreadSafe()) {
    int threads = options.threads;
    if (threads <= 0)
      threads =
          std::min(16, static_cast<int>(std::thread::hardware_concurrency()));
    limits.threads = static_cast<size_t>(std::max(1, threads));
    // No bound on the histories read ahead: what waits is only their hits
    // (in results, not in WorkAhead's bytes), and a bound of a few items
    // per thread halved the speed on many small histories, the threads
    // waiting for the caller to take.
    limits.max_items = n;
    limits.max_bytes = 1;
  }
  std::vector<ScanResult> results(n);
  WorkAhead ahead(n, std::vector<char>(n, 0),
                  [&](size_t i, std::string*) {
                    ScanOne(&sh, i, &results[i], nullptr);
                    return true;
                  },
                  limits);
  for (size_t i = 0; i < n; ++i) {
    // The histories under way finish; no other begins.
    if (options.stopped && options.stopped()) break;
    bool flag = false;
    std::string unused;
    WorkAhead::Taken taken;
    // Wake now and then to tell the progress even while one long history
    // holds the order up.
    while ((taken = ahead.TakeWithin(i, std::chrono::milliseconds(100),
                                     &flag, &unused)) ==
           WorkAhead::Taken::kNotYet) {
      done(i, nullptr, sh.bytes_read);
    }
    if (taken == WorkAhead::Taken::kYours) {
      ScanOne(&sh, i, &results[i],
              [&] { done(i, nullptr, sh.bytes_read); });
    }
    done(i, &results[i], sh.bytes_read);
    results[i] = ScanResult();
  }
}

}  // namespace tovalmere
