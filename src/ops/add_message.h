// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Storing one message in a contact's history file, at its place in time
// order.

#ifndef TOVALMERE_OPS_ADD_MESSAGE_H_
#define TOVALMERE_OPS_ADD_MESSAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "history/replacement.h"
#include "ops/clean_history_cache.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

struct NewMessage {
  uint8_t event_class = 1;
  int32_t sender_uin = 0;
  double time = 0;   // OLE Automation date
  std::string text;  // in the history's code page; only 32769 bytes are kept
};

struct AddMessageResult {
  enum Outcome {
    kStored,      // in time order in the existing history
    kBegun,       // no file was there: the history now holds this message alone
    kProtected,   // a protected history, left as it was
    kNotHistory,  // the file cannot be opened for reading and writing, is
                  // shorter than four bytes or of another kind: nothing is
                  // written (the status says which)
    kFailed,      // nothing could be stored (a file could not be created,
                  // read, written or replaced): the history is as it was and
                  // no working file is left
  };
  Outcome outcome = kFailed;
  // kStored by adding the record at the end of the history in place.
  bool appended = false;
  // The old history, kept beside it where bytes that are no complete event
  // (damage, a record cut short) were not carried over.
  std::vector<Backup> backups;
};

struct AddMessageOptions {
  // Where the new message is not earlier than any event of a history that holds
  // nothing but whole timed events, the copy would write the old bytes and
  // the record after them: the record is then added at the end in place,
  // which gives the same bytes. Off: always by the copy.
  bool append_in_place = true;
  // What earlier calls proved of the histories they read (a cache shared
  // by calls on one file system); null: every call reads the history.
  CleanHistoryCache* cache = nullptr;
};

// Stores message in the history file history_path. The text is scrambled
// with the sender's number.
//
// In an ordinary history the message goes before the first event whose time
// is later than its own, so that among events of its time it comes last, as
// it came last; an untimed event is compared, and
// written back, with its fitted time. The copy ends at the first record that
// cannot be read whole. The new content is written beside the history (its
// name plus ".tmp") and replaces it in one step, also when the history is
// begun anew, so the file under its own name is always complete. A new
// last message of a clean history is instead added at the end in place
// (see AddMessageOptions); a crash then leaves at most bytes at the end in
// which no record begins, which readers leave out.
//
// Another program may write the history meanwhile: the copy replaces it,
// or the record is added, only while it is still the file that was read;
// otherwise the change starts again from the new content (a few times). An
// empty path, or one that names a folder by ending with a separator, is refused
// (kFailed) with no file touched.
//
// OK for kStored, kBegun and kProtected; otherwise the status says what
// failed and result->outcome whether the file was refused or the change
// could not be made.
Status AddMessage(FileSystem* fs, const std::string& history_path,
                  const NewMessage& message, AddMessageResult* result);
Status AddMessage(FileSystem* fs, const std::string& history_path,
                  const NewMessage& message, const AddMessageOptions& options,
                  AddMessageResult* result);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_ADD_MESSAGE_H_
