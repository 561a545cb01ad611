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
// The output is put in order a region at a time; the buffer that does it
// is twice this (and an event).
constexpr int64_t kRegionBytes = 4 << 20;

// Indexes the complete events from the start of the file; the first one that
// is not complete, and everything after it, is left out.
Status IndexEvents(BufferedReader* file, const std::string& path,
                   std::vector<TEventRef>* refs, LeftOutCounter* left_out) {
  EventReader::Options options;
  options.reporter = left_out;
  EventReader reader(file, options);
  Event e;
  int32_t n = 0;
  // Room for as many events as the file can hold, so that the index is
  // never copied while it grows: only the part written to takes memory.
  try {
    refs->reserve(static_cast<size_t>(file->Size() / kEventHeadSize) +
                  kIndexStep + 1);
  } catch (const std::bad_alloc&) {
    // Then it grows by copying.
  }
  while (!file->AtEnd()) {
    // The length goes up in steps; the vector's own capacity growth keeps
    // the copying linear in the number of events.
    if (n % kIndexStep == 0)
      refs->resize(static_cast<size_t>(n) + kIndexStep + 1);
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

// Gives every event whose time is no finite number a time from its nearest
// finite neighbours in file order, so that a NaN or an infinity never
// enters the repair's arithmetic and spreads to other events: a run between
// two finite times is spaced evenly between them, a run before the first
// (after the last) finite time ends (begins) an hour from it, and a file
// without any finite time counts hours from 0. Returns whether any time was
// given.
bool FillNonFiniteTimes(std::vector<TEventRef>* refs,
                        std::vector<bool>* changed) {
  std::vector<TEventRef>& r = *refs;
  const size_t n = r.size();
  bool any = false;
  size_t i = 0;
  while (i < n) {
    if (std::isfinite(r[i].Time)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < n && !std::isfinite(r[end].Time)) ++end;
    const double m = static_cast<double>(end - i);
    const bool has_lo = i > 0, has_hi = end < n;
    for (size_t at = i; at < end; ++at) {
      const double k = static_cast<double>(at - i + 1);  // 1..m
      double t;
      if (has_lo && has_hi) {
        const double lo = r[i - 1].Time, hi = r[end].Time;
        t = (lo * (m + 1 - k) + hi * k) / (m + 1);
      } else if (has_hi) {
        t = r[end].Time - (m + 1 - k) / 24;  // j = m..1
      } else if (has_lo) {
        t = r[i - 1].Time + k / 24;  // j = 1..m
      } else {
        t = (k - 1) / 24;  // 0, 1/24, 2/24, ...
      }
      r[at].Time = t;
      (*changed)[at] = true;
    }
    any = true;
    i = end;
  }
  return any;
}

// One pass of local repair; returns false when a full sort is needed.
bool RepairLocally(std::vector<TEventRef>* refs, std::vector<bool>* changed) {
  std::vector<TEventRef>& r = *refs;
  // Marks entry k when its time now differs from what it was, bit for bit.
  auto set = [&](int32_t k, double t) {
    if (std::memcmp(&r[k].Time, &t, sizeof t) != 0)
      (*changed)[static_cast<size_t>(k)] = true;
    r[k].Time = t;
  };
  const int32_t h = static_cast<int32_t>(r.size()) - 1;
  bool in_order = true;
  for (int32_t i = 1; i <= h; ++i) {
    if (r[i].Time >= r[i - 1].Time) continue;
    if (i == 1) {
      set(0, r[1].Time - kOneHour);
    } else if (i == h) {
      set(i, r[i - 1].Time + kOneHour);
    } else if (r[i].Time > r[i - 2].Time) {
      // The event before is the one out of place.
      set(i - 1, (r[i].Time + r[i - 2].Time) / 2);
    } else if (r[i + 1].Time > r[i - 1].Time) {
      set(i, (r[i + 1].Time + r[i - 1].Time) / 2);
    } else {
      in_order = false;
    }
  }
  return in_order;
}

}  // namespace

void SortByTime(std::vector<TEventRef>* refs) {
  SortEventRefs(refs->data(), static_cast<int32_t>(refs->size()));
}

void SortEventRefs(TEventRef* refs, int32_t count) {
  std::stable_sort(
      refs, refs + count,
      [](const TEventRef& a, const TEventRef& b) { return a.Time < b.Time; });
}

namespace {

// Where the events go in the output, in the index's order: each entry's Len
// becomes its offset there (unsigned: files may pass 2 GiB by an event).
// Returns the output's size.
int64_t PlaceEvents(std::vector<TEventRef>* refs) {
  int64_t at = 0;
  for (TEventRef& r : *refs) {
    const int64_t len = r.Len;
    r.Len = static_cast<int32_t>(static_cast<uint32_t>(at));
    at += len;
  }
  return at;
}

int64_t OutputOffset(const TEventRef& r) {
  return static_cast<uint32_t>(r.Len);
}

Status Changed(const std::string& path) {
  return Status::IOError(path, "changed while it was put in order");
}

// Copies the events into out in the index's order, with the index's times.
// An index in random order would cost a seek per event, or a pass over the
// file per output window; instead the output is cut into regions of
// kRegionBytes, and
// - the input is read once from start to end, each event appended to the
//   part of the output its region takes (the regions' tails are gathered
//   in memory, a share of kGatherBytes each);
// - each region is then read back, its events put in their order in
//   memory, and written over itself.
// So every input byte is read once and every output byte written twice,
// whatever the order. The index is reordered: by file offset for the first
// step, by output offset for the second.
Status CopyInOrder(BufferedReader* history, const std::string& path,
                   std::vector<TEventRef>* index, BufferedWriter* out) {
  std::vector<TEventRef>& refs = *index;
  if (refs.empty()) return Status::OK();
  const int64_t total = PlaceEvents(&refs);
  // Region k holds the events whose output offset is in [k, k + 1) times
  // kRegionBytes; its part of the output begins where its first one does.
  std::vector<int64_t> region_start;
  for (const TEventRef& r : refs) {
    while (static_cast<int64_t>(region_start.size()) * kRegionBytes <=
           OutputOffset(r)) {
      region_start.push_back(OutputOffset(r));
    }
  }
  const size_t regions = region_start.size();
  region_start.push_back(total);
  auto region_of = [](int64_t offset) {
    return static_cast<size_t>(offset / kRegionBytes);
  };

  // One buffer for both steps: the tails while the input is read, the
  // region read back and the region in order after.
  const size_t room =
      static_cast<size_t>(kRegionBytes) + kEventHeadSize + kMaxTextLen;
  std::vector<char> buffer(2 * room);
  const size_t share = buffer.size() / regions;
  std::vector<int64_t> written(region_start.begin(), region_start.end() - 1);
  std::vector<size_t> held(regions, 0);
  auto flush = [&](size_t k) {
    out->WriteAt(written[k], buffer.data() + k * share, held[k]);
    written[k] += static_cast<int64_t>(held[k]);
    held[k] = 0;
  };

  std::sort(
      refs.begin(), refs.end(),
      [](const TEventRef& a, const TEventRef& b) { return a.Pos < b.Pos; });
  EventReader reader(history, EventReader::Options());
  reader.Restart(refs[0].Pos);
  Event e;
  for (const TEventRef& r : refs) {
    // The same bytes as in the first pass give the same events; anything
    // else means the file changed under us or a read failed.
    if (!reader.Next(&e) || e.read_from != r.Pos) {
      Status s = history->status();
      KeepFirstError(&s, Changed(path));
      return s.AtStep(Status::Step::kRead);
    }
    const size_t k = region_of(OutputOffset(r));
    const size_t len = static_cast<size_t>(e.length());
    if (written[k] + static_cast<int64_t>(held[k] + len) >
        region_start[k + 1]) {
      return Changed(path).AtStep(Status::Step::kRead);
    }
    e.head.Time = r.Time;
    if (held[k] + len > share) flush(k);
    if (len > share) {
      out->WriteAt(written[k], &e.head, kEventHeadSize);
      out->WriteAt(written[k] + kEventHeadSize, e.text->Bytes, e.head.TextLen);
      written[k] += static_cast<int64_t>(len);
      continue;
    }
    char* tail = buffer.data() + k * share + held[k];
    std::memcpy(tail, &e.head, kEventHeadSize);
    std::memcpy(tail + kEventHeadSize, e.text->Bytes, e.head.TextLen);
    held[k] += len;
  }
  for (size_t k = 0; k < regions; ++k) flush(k);
  if (!out->status().ok()) return out->status();

  std::sort(refs.begin(), refs.end(),
            [](const TEventRef& a, const TEventRef& b) {
              return OutputOffset(a) < OutputOffset(b);
            });
  // A region's events in the order they were appended: by file offset.
  struct Piece {
    int32_t pos;
    uint32_t offset;
    uint32_t len;
  };
  std::vector<Piece> pieces;
  char* const back = buffer.data();
  char* const ordered = buffer.data() + room;
  size_t i = 0;
  for (size_t k = 0; k < regions; ++k) {
    const int64_t begin = region_start[k], end = region_start[k + 1];
    pieces.clear();
    for (; i < refs.size() && OutputOffset(refs[i]) < end; ++i) {
      const int64_t next =
          i + 1 < refs.size() ? OutputOffset(refs[i + 1]) : total;
      pieces.push_back({refs[i].Pos,
                        static_cast<uint32_t>(OutputOffset(refs[i]) - begin),
                        static_cast<uint32_t>(next - OutputOffset(refs[i]))});
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.pos < b.pos; });
    const size_t bytes = static_cast<size_t>(end - begin);
    if (!out->ReadAt(begin, back, bytes)) {
      Status s = out->status();
      KeepFirstError(
          &s, Status::IOError(path, "its working file reads back short"));
      return s.AtStep(Status::Step::kRead);
    }
    size_t at = 0;
    for (const Piece& p : pieces) {
      THistEvent head;
      std::memcpy(&head, back + at, kEventHeadSize);
      if (kEventHeadSize + static_cast<size_t>(head.TextLen) != p.len) {
        return Changed(path).AtStep(Status::Step::kRead);
      }
      std::memcpy(ordered + p.offset, back + at, p.len);
      at += p.len;
    }
    out->WriteAt(begin, ordered, bytes);
  }
  return out->status();
}

Status RewriteOnce(FileSystem* fs, const std::string& path,
                   RewriteResult* result) {
  *result = RewriteResult();
  FileIdentity read;
  Status s = fs->Identity(path, &read);
  if (!s.ok()) return s.AtStep(Status::Step::kCheck);
  BufferedReader history;
  s = BufferedReader::OpenExisting(fs, path, &history);
  if (!s.ok()) return s.AtStep(Status::Step::kOpen);

  std::vector<TEventRef> refs;
  LeftOutCounter left_out;
  s = IndexEvents(&history, path, &refs, &left_out);
  if (!s.ok()) return s;
  // Which events get another time: one bit each, so that the index stays
  // the only memory the rewrite needs per event.
  std::vector<bool> changed(refs.size());
  FillNonFiniteTimes(&refs, &changed);
  if (!RepairLocally(&refs, &changed)) SortByTime(&refs);
  result->times_changed = std::count(changed.begin(), changed.end(), true);
  result->events = static_cast<int64_t>(refs.size());

  WorkingFile out(fs, path, kRewriteSuffix);
  s = out.Create();
  if (!s.ok()) return s;
  s = CopyInOrder(&history, path, &refs, out.file());
  if (!s.ok()) return s;
  s = history.Close();
  if (!s.ok()) return s;
  ReplaceOptions replace;
  replace.check_identity = true;
  replace.identity = read;
  if (left_out.total() > 0) {
    replace.keep_backup = true;
    replace.why.reason = Backup::kLeftOut;
    replace.why.damaged_bytes = left_out.damaged_bytes;
    replace.why.cut_short_bytes = left_out.cut_short_bytes;
  } else if (result->times_changed > 0) {
    replace.keep_backup = true;
    replace.why.reason = Backup::kTimeChanged;
  }
  replace.why.times_changed = result->times_changed;
  return out.Commit(replace, &result->backups);
}

}  // namespace

Status RewriteHistoryInOrder(FileSystem* fs, const std::string& named,
                             RewriteResult* result) {
  RewriteResult local;
  RewriteResult* r = result != nullptr ? result : &local;
  // A history kept under a link is rewritten where the link leads.
  std::string path;
  Status s = fs->Resolve(named, &path);
  if (!s.ok()) return s.AtStep(Status::Step::kOpen);
  for (int attempt = 0;; ++attempt) {
    s = RewriteOnce(fs, path, r);
    if (!s.IsChanged() || attempt == kMaxRestarts) break;
  }
  return s;
}

}  // namespace tovalmere
