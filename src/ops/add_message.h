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
#include "tovalmere.h"

namespace tovalmere {

// Results, as the export hands them on.
// Stored in time order, or a protected history left as it was.
constexpr uint8_t kAddOk = TOVALMERE_ADD_OK;
// Nothing could be stored (a file could not be created, read, written or
// replaced); the history file is as it was and no working file is left.
constexpr uint8_t kAddFailed = TOVALMERE_ADD_FAILED;
// A file of that path exists but cannot be opened for reading and writing,
// is shorter than four bytes or is not a history file; nothing is written.
constexpr uint8_t kAddNotHistory = TOVALMERE_ADD_NOT_HISTORY;
// No file of that path existed: it now holds this message alone.
constexpr uint8_t kAddNewFile = TOVALMERE_ADD_NEW_FILE;

// Stores a message of sender_uin at time (an OLE Automation date) in the
// history file history_path. The text is scrambled with sender_uin; only its
// first 32769 bytes are kept.
//
// In an ordinary history the message goes before the first event whose time
// is equal to or later than its own; an untimed event is compared, and
// written back, with its fitted time. The copy ends at the first record that
// cannot be read whole. The new content is written beside the history (its
// name plus ".tmp") and replaces it in one step, also when the history is
// begun anew, so the file under its own name is always complete.
uint8_t AddMessage(FileSystem* fs, const std::string& history_path,
                   uint8_t event_class, int32_t sender_uin, double time,
                   const std::string& text);

}  // namespace tovalmere

#endif  // TOVALMERE_OPS_ADD_MESSAGE_H_
