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
};

// Stores message in the history file history_path. The text is scrambled
// with the sender's number.
//
// In an ordinary history the message goes before the first event whose time
// is equal to or later than its own; an untimed event is compared, and
// written back, with its fitted time. The copy ends at the first record that
// cannot be read whole. The new content is written beside the history (its
// name plus ".tmp") and replaces it in one step, also when the history is
// begun anew, so the file under its own name is always complete.
//
// OK for kStored, kBegun and kProtected; otherwise the status says what
// failed and result->outcome whether the file was refused or the change
// could not be made.
Status AddMessage(FileSystem* fs, const std::string& history_path,
                  const NewMessage& message, AddMessageResult* result);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_ADD_MESSAGE_H_
