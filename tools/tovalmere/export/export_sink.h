// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// An ExportSink receives one account's histories, contact by contact, and
// turns them into one output format (HTML, ...). The caller reads the
// histories (export_reader.h) and calls, for each contact, BeginContact,
// Message for every piece of its file in file order, and EndContact; then
// Finish once. Texts arrive unscrambled and in UTF-8.
//
// A sink writes nothing under its final name before Finish succeeds; when
// any call fails, or the sink is destroyed without a successful Finish, what
// it wrote so far is removed.
//
// Not thread safe.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_SINK_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_SINK_H_

#include <cstdint>
#include <string>

#include "util/status.h"

namespace tovalmere {

struct ExportContact {
  int32_t contact = 0;     // the number the file name gives
  std::string file_name;   // as listed (UTF-8)
  bool is_protected = false;  // kind -3: nothing in it can be read
};

// One piece of a history file.
struct ExportMessage {
  enum class Type {
    kMessage,   // a complete record
    kDamaged,   // bytes that begin no record, passed over
    kCutShort,  // a record that runs past the end of the file: the tail
  };
  Type type = Type::kMessage;
  int64_t offset = 0;  // where the piece begins in the file
  int64_t length = 0;  // bytes of the file it covers
  // The fixed part's fields: for messages, and for a cut-short record when
  // its whole fixed part is there.
  bool has_event = false;
  double time = 0;        // as stored
  double order_time = 0;  // the time it counts with: fitted for untimed ones
  bool untimed = false;   // message type 6: the stored time is not trusted
  bool incoming = false;  // sent by the contact
  int32_t sender = 0;
  int event_class = 0;
  int msg_type = 0;
  int32_t text_length = 0;  // stored bytes
  std::string text;         // UTF-8 (for a cut-short record: what is there)
};

class ExportSink {
 public:
  ExportSink() = default;
  ExportSink(const ExportSink&) = delete;
  ExportSink& operator=(const ExportSink&) = delete;
  virtual ~ExportSink() = default;

  virtual Status BeginContact(const ExportContact& contact) = 0;
  virtual Status Message(const ExportMessage& message) = 0;
  virtual Status EndContact() = 0;
  // Completes the output and puts it under its final name in one step.
  virtual Status Finish() = 0;
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_SINK_H_
