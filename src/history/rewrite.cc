// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/rewrite.h"

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "history/event_io.h"
#include "history/hist_event.h"
#include "history/working_file.h"
#include "platform/buffered_file.h"

namespace tovalmere {

namespace {

// The index grows by this many entries at a time.
constexpr int32_t kIndexStep = 1000;

// Indexes the complete events from the start of the file; the first one that
// is not complete, and everything after it, is left out.
Status IndexEvents(BufferedFile* file, const std::string& path,
                   std::vector<TEventRef>* refs) {
  THistEvent e;
  std::unique_ptr<THistText> text(new THistText);
  int32_t n = 0;
  while (!file->AtEnd()) {
    // The length goes up in steps; the vector's own capacity growth keeps
    // the copying linear in the number of events.
    if (n % kIndexStep == 0) refs->resize(static_cast<size_t>(n) + kIndexStep + 1);
    // Offsets are kept in 32 bits, as the format's own offsets are.
    if (file->Position() > std::numeric_limits<int32_t>::max()) {
      return Status::Invalid(path, "file too large to be put in order");
    }
    TEventRef& ref = (*refs)[static_cast<size_t>(n)];
    ref.Pos = static_cast<int32_t>(file->Position());
    int32_t got = ReadEvent(file, &e, text.get());
    ref.Time = e.Time;
    if (!IsCompleteRead(got, e)) break;
    ++n;
  }
  refs->resize(static_cast<size_t>(n));
  refs->shrink_to_fit();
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
  if (!s.ok()) return s;

  std::vector<TEventRef> refs;
  s = IndexEvents(&history, path, &refs);
  if (!s.ok()) return s;
  if (!RepairLocally(&refs)) SortEventRefs(refs.data(), static_cast<int32_t>(refs.size()));

  WorkingFile out(fs, path, ".ttt");
  s = out.Create();
  if (!s.ok()) return s;
  THistEvent e;
  std::unique_ptr<THistText> text(new THistText);
  for (const TEventRef& ref : refs) {
    history.Seek(ref.Pos);
    int32_t got = ReadEvent(&history, &e, text.get());
    // The same bytes as in the first pass give the same event; anything else
    // means the file changed under us or a read failed.
    if (!IsCompleteRead(got, e)) {
      KeepFirstError(&s, history.status());
      KeepFirstError(&s, Status::IOError(path, "changed while it was put in order"));
      return s;
    }
    e.Time = ref.Time;
    WriteEvent(out.file(), e, *text);
  }
  s = history.Close();
  if (!s.ok()) return s;
  return out.Commit();
}

}  // namespace tovalmere
