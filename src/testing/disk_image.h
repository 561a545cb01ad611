// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What a disk holds at one moment, as plain values: its folders and, for
// every file, the bytes, the last-write stamp and the read-only flag. The
// in-memory file system (mem_file_system.h) is loaded from one and hands
// them back: the view a reader has now, and every state a power cut may
// leave behind.

#ifndef TOVALMERE_TESTING_DISK_IMAGE_H_
#define TOVALMERE_TESTING_DISK_IMAGE_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace tovalmere {
namespace test {

struct FileImage {
  std::string bytes;
  int32_t dos_time = 0;  // as RawFile::DosTime gives it
  bool read_only = false;
};

bool operator==(const FileImage& a, const FileImage& b);
inline bool operator!=(const FileImage& a, const FileImage& b) {
  return !(a == b);
}

struct DiskImage {
  char separator = '/';
  std::set<std::string> folders;  // full paths, each ending in separator
  std::map<std::string, FileImage> files;  // by full path
};

bool operator==(const DiskImage& a, const DiskImage& b);
inline bool operator!=(const DiskImage& a, const DiskImage& b) {
  return !(a == b);
}

// The folder that holds path, its separator included; "" when path has no
// separator.
std::string FolderOf(const std::string& path, char separator);
// What follows the folder.
std::string NameOf(const std::string& path, char separator);

// The files of image, one per line with size and a short digest, for
// messages.
std::string Describe(const DiskImage& image);

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_DISK_IMAGE_H_
