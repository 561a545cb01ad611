// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "fuzz/fuzz_env.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "history/event_reader.h"
#include "platform/buffered_file.h"

namespace tovalmere {
namespace fuzz {

// Gives the fuzz targets their scratch folder, their input splitter and the means to compare files
// before and after a call. A target cuts its bytes up with Input, puts files into the folder from
// FreshFolder and runs the library through Fs. CompleteEvents then reads a history into events
// that own their bytes, which Joined and Identity turn into strings to compare. A check that fails
// ends in CheckFailed, which prints before it aborts.
void CheckFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

FileSystem* Fs() { return DefaultFileSystem(); }

std::string FreshFolder() {
  // Removed by its destructor when the process exits normally.
  static test::TempDir folder("tovalmere-fuzz-");
  folder.Clear();
  return folder.path();
}

void PutFile(const std::string& path, const std::string& bytes) {
  if (!test::WriteBytes(path, bytes)) {
    CheckFailed(("cannot write " + path).c_str(), __FILE__, __LINE__);
  }
}

std::string Joined(const std::vector<Event>& events) {
  std::string all;
  for (const Event& e : events) all += Bytes(e);
  return all;
}

bool BackupKept(const std::string& folder, const std::string& name,
                const std::string& old, bool must) {
  std::string kept;
  const bool there = test::ReadBytes(folder + name + ".bak", &kept);
  // When no backup can be read, its content is not compared and the answer rests on must alone.
  return there == must && (!there || kept == old);
}

bool CompleteEvents(const std::string& path, std::vector<Event>* events) {
  events->clear();
  BufferedReader file;
  if (!BufferedReader::OpenExisting(Fs(), path, &file).ok()) return false;
  EventReader reader(&file, EventReader::Options());
  tovalmere::Event read;
  while (reader.Next(&read)) {
    const THistEvent& head = read.head;
    const THistText* text = read.text;
    Event e;
    e.event_class = head.EventClass;
    e.sender = head.SenderUin;
    e.time = head.Time;
    e.msg_type = MsgTypeOf(head);
    e.text.assign(text->Bytes, static_cast<size_t>(head.TextLen));
    e.head.assign(reinterpret_cast<const char*>(&head), kEventHeadSize);
    events->push_back(std::move(e));
  }
  bool ok = file.status().ok();
  // Close comes first in the condition so that it runs even after a read error, and ok holds the
  // status from before it.
  return file.Close().ok() && ok;
}

std::string Identity(const Event& e) {
  return std::to_string(e.event_class) + "/" + std::to_string(e.sender) + "/" +
         e.text;
}

uint8_t Input::Byte() {
  // Used-up input reads as zeros, so short inputs still give whole values: the bytes 01 02 alone
  // make U32 return 513.
  if (size_ == 0) return 0;
  uint8_t b = *data_;
  ++data_;
  --size_;
  return b;
}

uint32_t Input::U32() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
  return v;
}

double Input::Double() {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(Byte()) << (8 * i);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::string Input::Take(size_t n) {
  // Clamping keeps data_ within the input and size_ from wrapping below zero.
  n = std::min(n, size_);
  std::string s(reinterpret_cast<const char*>(data_), n);
  data_ += n;
  size_ -= n;
  return s;
}

}  // namespace fuzz
}  // namespace tovalmere
