// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Putting a history file back into time order. The two-file merge streams
// both of its inputs and needs each in non-decreasing Time; when it finds a
// file that is not, the file is rewritten here and the merge starts again.
//
// The rewrite keeps an index of (Time, offset) per complete event, never the
// texts, and reads every event twice: once to index it and once, by seeking
// to its offset, to copy it into the working file.

#ifndef TOVALMERE_HISTORY_REWRITE_H_
#define TOVALMERE_HISTORY_REWRITE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "history/replacement.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// One entry of the index.
struct TEventRef {
  double Time;      // the event's time; the repair may change it
  int32_t Pos;      // offset at which reading of the event began
  int32_t Len = 0;  // bytes of the event, fixed part and text (in the padding)
};

// Sorts the first count entries ascending by Time, moving Time and Pos
// together. Stable: entries of equal Time keep their order, so an index in
// file order keeps a conversation kept to the second or the minute as it was
// written. Times must be numbers (the rewrite gives the others one first).
void SortEventRefs(TEventRef* refs, int32_t count);
// SortEventRefs on the whole index.
void SortByTime(std::vector<TEventRef>* refs);

struct RewriteResult {
  int64_t events = 0;         // complete events written
  int64_t times_changed = 0;  // events given another time
  // The old file, kept beside it where the rewrite left bytes out or gave
  // an event another time.
  std::vector<Backup> backups;
};

// Rewrites the history at path through path + ".ttt" so that its complete
// events stand in non-decreasing Time order. A single event out of place is
// given a time between its neighbours (the first or last one hour from its
// only neighbour); when that cannot help, the events are sorted. A record
// cut short at the end and bytes between records are not carried over;
// everything else of every event is copied unchanged, texts and MsgType 6
// included.
//
// An event whose time is no finite number first gets one from its nearest
// finite neighbours, so that it can be placed.
//
// Where the rewrite leaves bytes out or gives an event another time, the
// old file is kept as a backup beside it. The file is replaced only while
// it is still the one read; when another program changed it meanwhile the
// rewrite starts again from the new content, a few times at most.
//
// On any failure (the file cannot be opened, a read or write fails, the
// working file cannot be created or put in place) the history keeps its old
// content byte for byte and no working file is left. result may be null.
Status RewriteHistoryInOrder(FileSystem* fs, const std::string& path,
                             RewriteResult* result = nullptr);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_REWRITE_H_
