// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What the fuzz targets share. Each target turns its input into files in a
// private temporary folder, runs one routine of the library on them through
// the platform's file system and then checks what must hold whatever the
// bytes were. A check that fails aborts, which the fuzzer (and the replay
// program of the normal suite) reports as a crash with the input kept.
//
// No GoogleTest here: the targets are built with clang's libFuzzer, where
// the test framework is not.

#ifndef TOVALMERE_FUZZ_FUZZ_ENV_H_
#define TOVALMERE_FUZZ_FUZZ_ENV_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "testing/file_helpers.h"

namespace tovalmere {
namespace fuzz {

[[noreturn]] void CheckFailed(const char* what, const char* file, int line);

#define FUZZ_CHECK(cond)                                                    \
  do {                                                                      \
    if (!(cond)) ::tovalmere::fuzz::CheckFailed(#cond, __FILE__, __LINE__); \
  } while (0)

FileSystem* Fs();

// The target's own folder, made on first use and removed when the process
// ends; it ends with the separator. Emptied by every call.
std::string FreshFolder();

// Writes the whole file; a failure aborts (the disk, not the library). The
// other file helpers are test::ReadBytes, test::FileExists, test::NamesIn.
void PutFile(const std::string& path, const std::string& bytes);

// One event as ReadEvent delivers it.
struct Event {
  uint8_t event_class;
  int32_t sender;
  double time;
  uint8_t msg_type;
  std::string text;  // stored (scrambled) bytes
  std::string head;  // the 37 bytes of the fixed part as stored
};

// The record's bytes: fixed part, then text.
inline std::string Bytes(const Event& e) { return e.head + e.text; }

// The records of events back to back.
std::string Joined(const std::vector<Event>& events);

// The backup rule for one file of folder: name + ".bak" exists exactly when
// it must, and then holds old, the file's content before the operation.
bool BackupKept(const std::string& folder, const std::string& name,
                const std::string& old, bool must);

// The events that a reader of the file takes: ReadEvent from the start until
// its first incomplete read. False when the file cannot be opened or read.
bool CompleteEvents(const std::string& path, std::vector<Event>* events);

// What identifies an event apart from its time, which fitting and the
// rewrite may change: "class/sender/text".
std::string Identity(const Event& e);

// Takes fuzz input apart: fixed-size values from the front, then the rest.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte();
  uint32_t U32();
  double Double();
  // n bytes, or all that is left.
  std::string Take(size_t n);
  std::string Rest() { return Take(size_); }
  size_t left() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace fuzz
}  // namespace tovalmere

#endif  // TOVALMERE_FUZZ_FUZZ_ENV_H_
