// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/scan_history_folders.h"

#include <cstring>
#include <memory>

#include "history/file_util.h"
#include "history/hist_event.h"
#include "history/history_files.h"
#include "util/text.h"

namespace tovalmere {

namespace {

// Names compare as unsigned bytes; a prefix sorts before the longer name.
int CompareNames(const std::string& a, const std::string& b) { return a.compare(b); }

// Whether folder + name is a history file, and its size. A file that does
// not open for reading and writing is no history file.
bool IsHistoryEntry(FileSystem* fs, const std::string& folder, const std::string& name,
                    int32_t* size) {
  if (name.empty() || name[0] == '.' || !IsAllDigits(name)) return false;
  std::unique_ptr<RawFile> file;
  if (!fs->OpenExisting(folder + name, Access::kReadWrite, Share::kReadWrite, &file).ok()) {
    return false;
  }
  uint64_t bytes = 0;
  char head[4];
  size_t got = 0;
  bool ok = file->Size(&bytes).ok() && file->Read(head, sizeof head, &got).ok() &&
            got == sizeof head;
  file->Close();
  if (!ok) return false;
  int32_t kind;
  std::memcpy(&kind, head, sizeof kind);
  if (kind != kKindOrdinary && kind != kKindProtected) return false;
  *size = static_cast<int32_t>(bytes);
  return true;
}

// Links row `added` into the tree under row 0.
void Insert(std::vector<HistFileArr>* list, int added) {
  std::vector<HistFileArr>& rows = *list;
  int at = 0;
  for (;;) {
    int32_t& child = CompareNames(rows[added].FileName, rows[at].FileName) > 0
                         ? rows[at].RightChild : rows[at].LeftChild;
    if (child <= 0) {
      child = added;
      return;
    }
    at = child;
  }
}

}  // namespace

int FindHistFile(const std::vector<HistFileArr>& list, const std::string& name) {
  if (list.empty()) return -1;
  int at = 0;
  for (;;) {
    int c = CompareNames(name, list[at].FileName);
    if (c == 0) return at;
    int32_t child = c > 0 ? list[at].RightChild : list[at].LeftChild;
    if (child <= 0) return -1;
    at = child;
  }
}

Status ScanHistoryFolders(FileSystem* fs, const std::string& source_folder,
                          const std::string& target_folder,
                          std::vector<HistFileArr>* list) {
  list->clear();
  std::vector<std::string> names;
  Status s = fs->List(source_folder, &names);
  if (!s.ok()) return s.OnSide(Status::Side::kSource).AtStep(Status::Step::kList);
  for (const std::string& name : names) {
    int32_t size = 0;
    if (!IsHistoryEntry(fs, source_folder, name, &size)) continue;
    // The list grows a hundred rows at a time.
    if (list->size() % 100 == 0) list->reserve(list->size() + 101);
    HistFileArr row;
    row.FileName = name;
    row.FolderPath = source_folder;
    row.Presence = kPresentInSource;
    row.FileSize = size;
    row.FileStamp = GetFileDosTime(fs, source_folder + name);
    list->push_back(row);
    if (list->size() > 1) Insert(list, static_cast<int>(list->size() - 1));
  }
  if (!list->empty()) {
    s = fs->List(target_folder, &names);
    if (!s.ok()) {
      list->clear();
      return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kList);
    }
    for (const std::string& name : names) {
      int32_t size = 0;
      if (!IsHistoryEntry(fs, target_folder, name, &size)) continue;
      int row = FindHistFile(*list, name);
      if (row < 0) continue;
      HistFileArr& r = (*list)[row];
      r.Presence = kPresentInBoth;
      r.Identical = r.FileSize == size &&
                    GetFileDosTime(fs, target_folder + name) == r.FileStamp;
    }
  }
  list->shrink_to_fit();
  return Status::OK();
}

}  // namespace tovalmere
