// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/rewrite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "history/event_reader.h"
#include "history/hist_event.h"
#include "history/working_file.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace {

// The index grows by this many entries at a time.
constexpr int32_t kIndexStep = 1000;
constexpr int64_t kWindowBytes = 8 << 20;

// Indexes the complete events from the start of the file; the first one that
// is not complete, and everything after it, is left out.
Status IndexEvents(BufferedFile* file, const std::string& path,
                   std::vector<TEventRef>* refs) {
  EventReader reader(file, EventReader::Options());
  Event e;
  int32_t n = 0;
  // Room for as many events as the file can hold, so that the index is
  // never copied while it grows: only the part written to takes memory.
  try {
    refs->reserve(static_cast<size_t>(file->Size() / kEventHeadSize) + kIndexStep + 1);
  } catch (const std::bad_alloc&) {
    // Then it grows by copying.
  }
  while (!file->AtEnd()) {
    // The length goes up in steps; the vector's own capacity growth keeps
    // the copying linear in the number of events.
    if (n % kIndexStep == 0) refs->resize(static_cast<size_t>(n) + kIndexStep + 1);
    // Offsets are kept in 32 bits, as the format's own offsets are.
    if (file->Position() > std::numeric_limits<int32_t>::max()) {
      return Status::Invalid(path, "file too large to be put in order");
    }
    if (!reader.Next(&e)) break;
    TEventRef& ref = (*refs)[static_cast<size_t>(n)];
    ref.Pos = static_cast<int32_t>(e.read_from);
    ref.Time = e.head.Time;
    ref.Len = static_cast<int32_t>(e.length());
    ++n;
  }
  refs->resize(static_cast<size_t>(n));
  return file->status();
}

// One pass of local repair; returns false when a full sort is needed.
bool RepairLocally(std::vector<TEventRef>* refs) {
  std::vector<TEventRef>& r = *refs;
  const int32_t h = static_cast<int32_t>(r.size()) - 1;
  bool in_order = true;
  for (int32_t i = 1; i <= h; ++i) {
    if (r[i].Time >= r[i - 1].Time) continue;
    if (i == 1) {
      r[0].Time = r[1].Time - kOneHour;
    } else if (i == h) {
      r[i].Time = r[i - 1].Time + kOneHour;
    } else if (r[i].Time > r[i - 2].Time) {
      // The event before is the one out of place.
      r[i - 1].Time = (r[i].Time + r[i - 2].Time) / 2;
    } else if (r[i + 1].Time > r[i - 1].Time) {
      r[i].Time = (r[i + 1].Time + r[i - 1].Time) / 2;
    } else {
      in_order = false;
    }
  }
  return in_order;
}

}  // namespace

// Sorts the index as SortEventRefs does. Where all times are distinct
// numbers every sort gives that one order, so a faster one is used; where
// two are equal (or one is no number) the order the heap's steps leave them
// in counts, and the index, which is in increasing Pos as the first pass
// left it, is put back and heap-sorted.
void SortByTime(std::vector<TEventRef>* refs) {
  auto& r = *refs;
  const bool numbers = std::none_of(r.begin(), r.end(), [](const TEventRef& e) { return std::isnan(e.Time); });
  if (numbers) {
    std::sort(r.begin(), r.end(), [](const TEventRef& a, const TEventRef& b) { return a.Time < b.Time; });
    bool distinct = true;
    for (size_t i = 1; i < r.size() && distinct; ++i) distinct = r[i - 1].Time < r[i].Time;
    if (distinct) return;
    std::sort(r.begin(), r.end(), [](const TEventRef& a, const TEventRef& b) { return a.Pos < b.Pos; });
  }
  SortEventRefs(r.data(), static_cast<int32_t>(r.size()));
}

void SortEventRefs(TEventRef* refs, int32_t count) {
  // Entries are numbered 1 to count, so that the children of k are 2k and
  // 2k + 1; entry k is refs[k - 1].
  auto time = [refs](int32_t k) { return refs[k - 1].Time; };
  auto swap = [refs](int32_t j, int32_t k) { std::swap(refs[j - 1], refs[k - 1]); };
  for (int32_t m = 2; m <= count; ++m) {
    int32_t c = m;
    while (c != 1) {
      int32_t p = c / 2;
      if (!(time(p) < time(c))) break;
      swap(p, c);
      c = p;
    }
  }
  for (int32_t m = count - 1; m >= 1; --m) {
    swap(1, m + 1);
    int32_t c = 1;
    for (;;) {
      int32_t k = 2 * c;
      if (k > m) break;
      if (k < m && time(k + 1) > time(k)) ++k;
      if (!(time(c) < time(k))) break;
      swap(c, k);
      c = k;
    }
  }
}

Status RewriteHistoryInOrder(FileSystem* fs, const std::string& path) {
  BufferedFile history;
  Status s = BufferedFile::OpenExisting(fs, path, &history);
  if (!s.ok()) return s.AtStep(Status::Step::kOpen);

  std::vector<TEventRef> refs;
  s = IndexEvents(&history, path, &refs);
  if (!s.ok()) return s;
  if (!RepairLocally(&refs)) SortByTime(&refs);

  WorkingFile out(fs, path, kRewriteSuffix);
  s = out.Create();
  if (!s.ok()) return s;
  EventReader copier(&history, EventReader::Options());
  Event e;
  // The output is gathered a window at a time: the window's events are read
  // in file order, so that an index in random order costs a pass over the
  // file per window instead of a seek per event.
  struct Piece { int32_t pos; int32_t offset; int32_t len; double time; };
  std::vector<Piece> pieces;
  std::vector<char> window;
  // A window holds at least one event, so may pass kWindowBytes by one.
  window.reserve(kWindowBytes + kEventHeadSize + kMaxTextLen);
  pieces.reserve(static_cast<size_t>(kWindowBytes / kEventHeadSize) + 1);
  size_t i = 0;
  while (i < refs.size()) {
    size_t j = i;
    int64_t bytes = 0;
    pieces.clear();
    while (j < refs.size() && (j == i || bytes + refs[j].Len <= kWindowBytes)) {
      pieces.push_back({refs[j].Pos, static_cast<int32_t>(bytes), refs[j].Len, refs[j].Time});
      bytes += refs[j].Len;
      ++j;
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.pos < b.pos; });
    window.resize(static_cast<size_t>(bytes));
    for (const Piece& p : pieces) {
      copier.Restart(p.pos);
      // The same bytes as in the first pass give the same event; anything
      // else means the file changed under us or a read failed.
      if (!copier.Next(&e) || e.length() != p.len) {
        KeepFirstError(&s, history.status());
        KeepFirstError(&s, Status::IOError(path, "changed while it was put in order"));
        return s.AtStep(Status::Step::kRead);
      }
      e.head.Time = p.time;
      std::memcpy(window.data() + p.offset, &e.head, kEventHeadSize);
      std::memcpy(window.data() + p.offset + kEventHeadSize, e.text->Bytes, e.head.TextLen);
    }
    out.file()->Write(window.data(), window.size());
    i = j;
  }
  s = history.Close();
  if (!s.ok()) return s;
  return out.Commit();
}

}  // namespace tovalmere
