// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// How the tool reads a history: every piece of the file in file order (an
// event, a damaged stretch, a record cut short by the end of the file), so
// that nothing in the file goes unseen, with the fixed part's fields
// decoded and the text in the form the reader asks for. Every command that
// reads histories (dump, check, sort, renum, export, search, stats) reads
// them here, so that a change of the core's reader stays in this file.
//
// Not thread safe; separate walks may run on separate threads.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_HISTORY_WALK_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_HISTORY_WALK_H_

#include <cstdint>
#include <memory>
#include <string>

#include "account/time_window.h"
#include "history/scramble.h"
#include "platform/buffered_file.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

struct WalkPiece {
  enum class Kind { kEvent, kDamaged, kCutShort };
  Kind kind = Kind::kEvent;
  int64_t offset = 0;  // where the piece begins in the file
  int64_t length = 0;  // bytes of the file it covers
  // Events, and cut-short records whose 37-byte fixed part is whole.
  bool has_event = false;
  double time = 0;       // the stored time
  bool untimed = false;  // message type 6: the stored time is not trusted
  double order_time =
      0;  // events: the stored time, or the fitted one when untimed
  bool direction_known = false;  // the file name is a contact number
  bool incoming = false;
  int32_t sender = 0;
  uint8_t event_class = 0;
  uint8_t msg_type = 0;
  int32_t text_length = 0;   // as the fixed part gives it
  int32_t stored_bytes = 0;  // text bytes present (fewer when cut short)
  std::string text;          // in the form WalkOptions::text asks for
};

struct WalkOptions {
  enum class Text {
    kNone,      // leave texts out (stats)
    kStored,    // as stored, still scrambled (telling the state)
    kCodePage,  // unscrambled, still in the code page
    kUtf8,      // unscrambled and converted to UTF-8
  };
  Text text = Text::kUtf8;
  int codepage = 1252;  // a real code page, not kAnsiCodePage
  uint8_t state = kScrambleInitialState;
  // Only the pieces of this window (time_window.h) are walked; none: all.
  TimeWindow window;
};

enum class HistoryKind { kOrdinary, kProtected, kNotHistory };

class HistoryWalk {
 public:
  ~HistoryWalk();
  HistoryWalk(const HistoryWalk&) = delete;
  HistoryWalk& operator=(const HistoryWalk&) = delete;

  // Opens the history at native_path (the file layer's form) for reading.
  // On OK *kind tells what the file is, and *walk is set for an ordinary
  // history only; *why then says, for people, why another kind is not read.
  // has_contact and contact come from the file's name and give directions.
  static Status Open(FileSystem* fs, const std::string& native_path,
                     bool has_contact, int32_t contact,
                     const WalkOptions& options, HistoryKind* kind,
                     std::string* why, std::unique_ptr<HistoryWalk>* walk);

  // Walks an ordinary history the caller has opened, from file's current
  // position; the caller keeps file open while the walk lasts. Fails only
  // for a code page that cannot be read.
  static Status Over(BufferedReader* file, bool has_contact, int32_t contact,
                     const WalkOptions& options,
                     std::unique_ptr<HistoryWalk>* walk);

  // The next piece; false at the end and after a read failure (status()
  // says which).
  bool Next(WalkPiece* piece);

  Status status() const;
  int64_t position() const;  // bytes of the file read so far
  int64_t size() const;

 private:
  struct Rep;
  explicit HistoryWalk(std::unique_ptr<Rep> rep);
  bool NextInFile(WalkPiece* piece);
  static Status Start(std::unique_ptr<Rep> rep, bool has_contact,
                      int32_t contact, const WalkOptions& options,
                      std::unique_ptr<HistoryWalk>* walk);
  std::unique_ptr<Rep> rep_;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_HISTORY_WALK_H_
