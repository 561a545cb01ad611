// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "fuzz/fuzz_env.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "history/event_reader.h"
#include "platform/buffered_file.h"

namespace stdfs = std::filesystem;

namespace tovalmere {
namespace fuzz {

namespace {

class Folder {
 public:
  Folder() {
    std::random_device rd;
    std::ostringstream name;
    name << "tovalmere-fuzz-" << rd() << rd();
    stdfs::path p = stdfs::temp_directory_path() / name.str();
    stdfs::create_directories(p);
    path_ = p.string();
    if (path_.back() != Fs()->Separator()) path_ += Fs()->Separator();
  }
  ~Folder() {
    std::error_code ec;
    stdfs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

void CheckFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

FileSystem* Fs() { return DefaultFileSystem(); }

std::string FreshFolder() {
  // Removed by its destructor when the process exits normally.
  static Folder folder;
  std::error_code ec;
  for (const auto& entry : stdfs::directory_iterator(folder.path(), ec)) {
    std::error_code ec2;
    stdfs::permissions(entry.path(), stdfs::perms::owner_all,
                       stdfs::perm_options::add, ec2);
    stdfs::remove_all(entry.path(), ec2);
  }
  return folder.path();
}

void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out.good()) CheckFailed(("cannot write " + path).c_str(), __FILE__, __LINE__);
}

bool GetFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in.good()) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *bytes = s.str();
  return true;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return stdfs::exists(path, ec);
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : stdfs::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool CompleteEvents(const std::string& path, std::vector<Event>* events) {
  events->clear();
  BufferedFile file;
  if (!BufferedFile::OpenExisting(Fs(), path, &file).ok()) return false;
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
  return file.Close().ok() && ok;
}

std::string Identity(const Event& e) {
  return std::to_string(e.event_class) + "/" + std::to_string(e.sender) + "/" + e.text;
}

uint8_t Input::Byte() {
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
  n = std::min(n, size_);
  std::string s(reinterpret_cast<const char*>(data_), n);
  data_ += n;
  size_ -= n;
  return s;
}

}  // namespace fuzz
}  // namespace tovalmere
