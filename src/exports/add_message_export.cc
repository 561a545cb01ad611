// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Ordinal 3: AddMessage. Takes zero-terminated strings as they stand and
// answers with a result code only.

#include <cstddef>
#include <string>

#include "exports/outcomes.h"
#include "history/hist_event.h"
#include "ops/add_message.h"
#include "platform/file_system.h"
#include "platform/path_names.h"
#include "tovalmere.h"

namespace {

// The bytes of text before its zero byte, but never more than max: the
// bytes after the longest text that is kept are not looked at, so a caller's
// text need not end within them.
size_t BoundedLength(const char* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n] != '\0') ++n;
  return n;
}

}  // namespace

extern "C" {

TOVALMERE_EXPORT uint8_t TOVALMERE_CALL
AddMessage(const char* HistoryPath, uint32_t EventClass, int32_t SenderUin,
           double Time, const char* Text, uint32_t /*Unused*/) {
  try {
    if (HistoryPath == nullptr) return TOVALMERE_ADD_FAILED;
    tovalmere::NewMessage message;
    message.event_class = static_cast<uint8_t>(EventClass & 0xFF);
    message.sender_uin = SenderUin;
    message.time = Time;
    if (Text != nullptr) {
      message.text.assign(
          Text,
          BoundedLength(Text, static_cast<size_t>(tovalmere::kMaxTextLen)));
    }
    tovalmere::AddMessageOptions options;
    options.cache = tovalmere::ProcessCleanHistoryCache();
    tovalmere::AddMessageResult result;
    tovalmere::AddMessage(tovalmere::DefaultFileSystem(),
                          tovalmere::PathFromHost(HistoryPath), message,
                          options, &result);
    return tovalmere::AddMessageCode(result);
  } catch (...) {
    return TOVALMERE_ADD_FAILED;
  }
}

}  // extern "C"
