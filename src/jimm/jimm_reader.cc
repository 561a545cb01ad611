// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Both searches step one byte at a time and read at every step; the reads
// come from BufferedReader's buffer, so a step costs no system call.

#include "jimm/jimm_reader.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace tovalmere {

namespace {

constexpr unsigned char kSignature[2] = {0x02, 0x85};
// Bytes between one record's date text and the next record's number.
constexpr int64_t kGap = 8;

// Reads exactly n bytes into dst; false when the file ends (or fails) first.
bool ReadExactly(BufferedReader* file, void* dst, size_t n) {
  return file->Read(dst, n) == n;
}

// A big-endian count followed by that many bytes.
bool ReadCountedText(BufferedReader* file, std::string* text) {
  unsigned char count[2];
  if (!ReadExactly(file, count, 2)) return false;
  text->resize(BigEndianWord(count));
  return text->empty() || ReadExactly(file, &(*text)[0], text->size());
}

bool SkipCountedText(BufferedReader* file) {
  unsigned char count[2];
  if (!ReadExactly(file, count, 2)) return false;
  const int64_t end = file->Position() + BigEndianWord(count);
  if (end > file->Size()) return false;
  file->Seek(end);
  return true;
}

// Moves to just behind the first four bytes at or after the position, wholly
// inside the file, that hold number as a little-endian int32.
bool FindRecordNumber(BufferedReader* file, int32_t number) {
  const uint32_t u = static_cast<uint32_t>(number);
  const unsigned char want[4] = {
      static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
      static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  for (int64_t at = file->Position();; ++at) {
    unsigned char got[4];
    file->Seek(at);
    if (!ReadExactly(file, got, 4)) return false;
    if (std::memcmp(got, want, 4) == 0) return true;
  }
}

// One record behind its number; false when the file ends inside it.
bool ReadRecordBody(BufferedReader* file, TJimmEvent* event) {
  return ReadExactly(file, &event->Direction, 1) && SkipCountedText(file) &&
         ReadCountedText(file, &event->MessageText) &&
         ReadCountedText(file, &event->DateText);
}

// A date text as Jimm writes them: digits, '.', ':', ' ', at most 19.
bool LooksLikeDate(const std::string& text) {
  if (text.empty() || text.size() > 19) return false;
  for (const char c : text) {
    if ((c < '0' || c > '9') && c != '.' && c != ':' && c != ' ') return false;
  }
  return true;
}

// The largest number of missing records looked past at once; more than
// that is taken for stray bytes.
constexpr uint32_t kMaxGap = 1u << 20;

// Moves to just behind the first record at or after the position that is
// numbered number, or higher with a body that reads as a record; *found is
// its number. The body is read again by the caller.
bool FindNextRecord(BufferedReader* file, int32_t number, int32_t* found) {
  TJimmEvent probe;
  for (int64_t at = file->Position();; ++at) {
    unsigned char got[4];
    file->Seek(at);
    if (!ReadExactly(file, got, 4)) return false;
    const uint32_t value = got[0] | got[1] << 8 | got[2] << 16 |
                           static_cast<uint32_t>(got[3]) << 24;
    const uint32_t want = static_cast<uint32_t>(number);
    if (value == want) {
      *found = number;
      return true;
    }
    if (value > want && value - want <= kMaxGap &&
        value <= static_cast<uint32_t>(INT32_MAX) &&
        ReadRecordBody(file, &probe) && LooksLikeDate(probe.DateText)) {
      file->Seek(at + 4);
      *found = static_cast<int32_t>(value);
      return true;
    }
  }
}

}  // namespace

uint16_t BigEndianWord(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] * 256 + bytes[1]);
}

bool IsJimmFile(FileSystem* fs, const std::string& path) {
  std::unique_ptr<RawFile> raw;
  if (!fs->OpenExisting(path, Access::kReadWrite, Share::kReadWrite, &raw)
           .ok()) {
    return false;
  }
  unsigned char head[2];
  size_t got = 0;
  const bool read = raw->Read(reinterpret_cast<char*>(head), 2, &got).ok();
  raw->Close();
  return read && got == 2 && std::memcmp(head, kSignature, 2) == 0;
}

bool HasContactNumber(BufferedReader* file, const std::string& contact_text) {
  const size_t n = contact_text.size();
  if (n == 0) return false;
  std::string window(n, '\0');
  for (int64_t at = kJimmContactOffset; at < file->Size(); ++at) {
    file->Seek(at);
    if (!ReadExactly(file, &window[0], n)) return false;
    if (window == contact_text) return true;
  }
  return false;
}

void ReadJimmEvents(BufferedReader* file,
                    const std::function<void(const TJimmEvent&)>& on_event) {
  TJimmEvent event;
  file->Seek(kJimmEventsOffset);
  for (int32_t number = 1; file->Position() < file->Size(); ++number) {
    if (!FindRecordNumber(file, number)) break;
    // A record the end of the file cuts short is no event.
    if (!ReadRecordBody(file, &event)) break;
    if (file->Position() < file->Size() - kGap)
      file->Seek(file->Position() + kGap);
    on_event(event);
  }
}

void ReadJimmEvents(BufferedReader* file, bool past_gaps, JimmGaps* gaps,
                    const std::function<void(const TJimmEvent&)>& on_event) {
  if (!past_gaps) {
    ReadJimmEvents(file, on_event);
    return;
  }
  TJimmEvent event;
  file->Seek(kJimmEventsOffset);
  for (int32_t number = 1; file->Position() < file->Size(); ++number) {
    int32_t found = number;
    if (!FindNextRecord(file, number, &found)) break;
    if (!ReadRecordBody(file, &event)) break;
    if (found != number) {
      gaps->missing += static_cast<size_t>(found - number);
      number = found;
    }
    if (gaps->missing > 0) ++gaps->past_gap;
    if (file->Position() < file->Size() - kGap)
      file->Seek(file->Position() + kGap);
    on_event(event);
    if (number == INT32_MAX) break;
  }
}

std::vector<TJimmEvent> ReadJimmEvents(BufferedReader* file) {
  std::vector<TJimmEvent> events;
  ReadJimmEvents(file, [&events](const TJimmEvent& e) { events.push_back(e); });
  return events;
}

}  // namespace tovalmere
