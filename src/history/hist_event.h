// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The event record of a history file. A history file is a run of records
// placed back to back from offset 0: a 37-byte fixed part, THistEvent,
// followed by TextLen bytes of scrambled text. All integers are little-endian
// and there is no padding. The first four bytes of the file, the first
// record's Marker, also tell the file's kind. docs/format.md describes the
// format for people who read or write these files.

#ifndef TOVALMERE_HISTORY_HIST_EVENT_H_
#define TOVALMERE_HISTORY_HIST_EVENT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "history/history_files.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error \
    "THistEvent is read and written as it lies in memory: little-endian hosts only"
#endif

namespace tovalmere {

constexpr int32_t kMarker = -1;
constexpr size_t kEventHeadSize = 37;
// The largest text a record may carry, and the size of a text buffer.
constexpr int32_t kMaxTextLen = 32769;

// MsgType values (only the low byte counts).
constexpr uint8_t kMsgOrdinary = 4;
// A message whose stored Time is not trusted: it is fitted between its
// neighbours before it is compared or written.
constexpr uint8_t kMsgUntimed = 6;

constexpr double kOneHour = 1.0 / 24;
constexpr double kOneMinute = 1.0 / 1440;

#pragma pack(push, 1)
struct THistEvent {
  int32_t Marker;  // -1 at every record start
  uint8_t EventClass;
  int32_t SenderUin;  // sender's number; also the text's scrambling key
  double Time;        // OLE Automation date: days since 1899-12-30
  int32_t ExtraSize;  // 12
  int32_t ExtraTag;   // 1
  int32_t ExtraLen;   // 4
  int32_t MsgType;    // low byte: 4 ordinary, 6 untimed
  int32_t TextLen;    // bytes of text after the fixed part
};
#pragma pack(pop)

static_assert(sizeof(THistEvent) == kEventHeadSize,
              "THistEvent must be 37 bytes");
static_assert(offsetof(THistEvent, EventClass) == 4, "layout");
static_assert(offsetof(THistEvent, SenderUin) == 5, "layout");
static_assert(offsetof(THistEvent, Time) == 9, "layout");
static_assert(offsetof(THistEvent, ExtraSize) == 17, "layout");
static_assert(offsetof(THistEvent, MsgType) == 29, "layout");
static_assert(offsetof(THistEvent, TextLen) == 33, "layout");

struct THistText {
  char Bytes[kMaxTextLen];
};

// The low byte of MsgType, the only part of it that means anything.
inline uint8_t MsgTypeOf(const THistEvent& e) {
  return static_cast<uint8_t>(static_cast<uint32_t>(e.MsgType) & 0xFF);
}
inline void SetMsgType(THistEvent* e, uint8_t type) {
  e->MsgType =
      static_cast<int32_t>((static_cast<uint32_t>(e->MsgType) & ~0xFFu) | type);
}

// A TextLen that a record can carry.
inline bool TextLenInRange(int32_t len) {
  return len >= 0 && len <= kMaxTextLen;
}

// What makes two records one message, whatever their times: the same
// sender, the same class and the same stored text (for one sender that is
// the same plain text). A merge drops a record as a duplicate only when one
// of the same Time is this same message; everything else is kept.
struct MessageIdentity {
  int32_t sender;
  uint8_t event_class;
  std::string_view text;  // the stored, scrambled bytes

  bool operator==(const MessageIdentity& o) const {
    return sender == o.sender && event_class == o.event_class && text == o.text;
  }
  bool operator<(const MessageIdentity& o) const {
    return std::tie(sender, event_class, text) <
           std::tie(o.sender, o.event_class, o.text);
  }
};

inline MessageIdentity IdentityOf(const THistEvent& head,
                                  std::string_view text) {
  return MessageIdentity{head.SenderUin, head.EventClass, text};
}

// The fixed part of a record the library makes: bytes 17 to 32 hold
// 12, 1, 4, 4.
THistEvent NewEvent(uint8_t event_class, int32_t sender, double time,
                    int32_t text_len);

}  // namespace tovalmere

#endif  // TOVALMERE_HISTORY_HIST_EVENT_H_
