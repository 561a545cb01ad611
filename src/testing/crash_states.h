// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// A disk as a power cut sees it, and every state the cut may leave. The
// disk is a set of files (numbered nodes) and names that point to them.
// What has reached the platter is durable_names and each node's durable
// bytes; on top of it lie the name changes and the bytes that are still
// only in the system's caches.
//
// After a cut:
//  - a node whose bytes were not all synced holds its durable bytes, its
//    new bytes, or one of a few versions in between (TornVersions);
//  - each pending name change is undone or kept. Without a journal (a
//    POSIX file system) any set of them may survive, so long as a change
//    survives only together with every earlier pending change that touched
//    one of its names (a rename needs the create of the name it renames).
//    With a journal (NTFS) they survive as a prefix, in the order made.
//    A change that names something inside a folder made by a pending
//    change needs that change too.
//
// Not thread safe.

#ifndef TOVALMERE_TESTING_CRASH_STATES_H_
#define TOVALMERE_TESTING_CRASH_STATES_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/disk_image.h"

namespace tovalmere {
namespace test {

// Bytes reach the disk in blocks of this size; a cut may tear one.
constexpr size_t kDiskBlock = 512;
// A name change that drops its name.
constexpr int kNoNode = -1;
// A name that is a folder (its path ends with the separator): made,
// renamed and removed by name changes as files are, so that a cut may
// undo them.
constexpr int kFolderNode = -2;

struct FileNode {
  std::string bytes;    // what a reader sees
  std::string durable;  // what the disk holds
  int32_t dos_time = 0;
  int32_t durable_dos_time = 0;
  bool read_only = false;
  // Counts the changes of bytes, so that an identity tells one content
  // from the next where the clock stands still.
  uint64_t version = 0;
  // Changes of bytes since the node was last synced: the bytes that one
  // write put into one disk block reach the disk together or not at all.
  uint32_t unsynced_changes = 0;
};

// One change of names, made at once: each path is pointed at a node, or
// dropped (kNoNode). A create names one path, a rename two, a removal one;
// the rename of a folder names the folder and everything in it, under
// both names.
struct NameChange {
  std::vector<std::pair<std::string, int>> names;
  std::string what;  // for messages: "rename a -> b"
};

struct DiskState {
  char separator = '/';
  std::set<std::string> folders;  // always durable; others are names
  std::vector<FileNode> nodes;
  std::map<std::string, int> durable_names;
  std::vector<NameChange> pending;  // in the order made
  bool journal = false;             // pending changes survive as a prefix
};

// True when a and b are one name, or one of them is a folder (ending in
// separator) that holds the other.
bool NamesMeet(const std::string& a, const std::string& b, char separator);

// The contents a file may show after a cut when durable is on the disk and
// now is what was written since: durable and now first, then now cut short
// at a block boundary about halfway through the new bytes, now with the
// second half of its last block never written (zeros), and now's size with
// none of the new bytes (zeros), as a file system that logs sizes but not
// data shows it. New bytes are those after durable where now goes on from
// it; otherwise (the file was emptied and written again) all of now. A file
// cut shorter shows durable or now; one written over in place (the same
// size) shows each disk block old or new, of which the first and the last
// block changed are taken, each alone new and each alone old. Where one
// write made all the new bytes and they lie in one disk block (one_write),
// the block is written whole or not at all: it is never half written.
// Duplicates are left out.
std::vector<std::string> TornVersions(const std::string& durable,
                                      const std::string& now,
                                      bool one_write = false);

// Every state the disk may show after a cut, each once. When there are
// more than limit, a fixed choice of them: all lost (every pending change
// undone, every node at its durable bytes), all kept, each single change
// (one name change, or one node's version) flipped from either of these,
// and then a fixed pseudo-random pick up to limit. The first two and the
// flips are always included, also when they alone are more than limit.
std::vector<DiskImage> CrashImages(const DiskState& disk, size_t limit);

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_CRASH_STATES_H_
