// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/scan_history_folders.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

#include "history/file_util.h"
#include "history/hist_event.h"
#include "history/history_files.h"
#include "platform/buffered_file.h"
#include "util/text.h"

namespace tovalmere {

namespace {

// Names compare as unsigned bytes; a prefix sorts before the longer name.
int CompareNames(const std::string& a, const std::string& b) {
  return a.compare(b);
}

// Whether folder + name is a history file, and its size; why not, for an
// all-digit name. A file that does not open for reading and writing is no
// history file.
enum class Entry { kHistory, kOtherName, kReadOnly, kCannotOpen, kNotHistory };

Entry LookAt(FileSystem* fs, const std::string& folder, const std::string& name,
             int32_t* size) {
  if (name.empty() || name[0] == '.' || !IsAllDigits(name))
    return Entry::kOtherName;
  std::unique_ptr<RawFile> file;
  Status s = fs->OpenExisting(folder + name, Access::kReadWrite,
                              Share::kReadWrite, &file);
  if (!s.ok()) return s.IsReadOnly() ? Entry::kReadOnly : Entry::kCannotOpen;
  uint64_t bytes = 0;
  char head[4];
  size_t got = 0;
  s = file->Size(&bytes);
  if (s.ok()) s = file->Read(head, sizeof head, &got);
  if (!s.ok()) return Entry::kCannotOpen;
  if (got < sizeof head) return Entry::kNotHistory;
  int32_t kind;
  std::memcpy(&kind, head, sizeof kind);
  if (kind != kKindOrdinary && kind != kKindProtected) {
    // Damaged at its start, or no history at all: only its records tell.
    s = file->Seek(0);
    if (!s.ok()) return Entry::kCannotOpen;
    BufferedReader reader(std::move(file));
    kind = TreatedKind(&reader, kind);
    if (!reader.status().ok()) return Entry::kCannotOpen;
    if (kind != kKindOrdinary) return Entry::kNotHistory;
  } else {
    file->Close();
  }
  *size = static_cast<int32_t>(bytes);
  return Entry::kHistory;
}

bool IsHistoryEntry(FileSystem* fs, const std::string& folder,
                    const std::string& name, int32_t* size) {
  return LookAt(fs, folder, name, size) == Entry::kHistory;
}

// The name tree of the list, grown in listing order: each row is linked
// under row 0 where a walk down the tree would put it. The walk is a list
// on a sorted listing, so the place is found from the rows in name order
// instead: a new row hangs right of the row before it, or else left of the
// row after it, whichever has that child free. Equal names walk left, so a
// newer row orders before older rows of its name.
class NameTree {
 public:
  explicit NameTree(std::vector<HistFileArr>* rows)
      : rows_(*rows), order_(Before{rows}) {}

  void Add(int row) {
    auto next = order_.lower_bound(row);
    if (!order_.empty()) {
      int32_t* child = nullptr;
      if (next != order_.begin()) {
        int32_t& right = rows_[*std::prev(next)].RightChild;
        if (right <= 0) child = &right;
      }
      if (child == nullptr) child = &rows_[*next].LeftChild;
      *child = row;
    }
    order_.insert(next, row);
    lookup_.emplace(rows_[row].FileName,
                    row);  // the walk meets the oldest row of a name first
  }

  // The row a walk down the tree finds for name; -1 none.
  int Find(const std::string& name) const {
    auto it = lookup_.find(name);
    return it == lookup_.end() ? -1 : it->second;
  }

 private:
  // Rows by name, newer before older among equal names. Rows are named by
  // number: the list moves as it grows.
  struct Before {
    const std::vector<HistFileArr>* rows;
    bool operator()(int a, int b) const {
      const int c = CompareNames((*rows)[a].FileName, (*rows)[b].FileName);
      return c != 0 ? c < 0 : a > b;
    }
  };
  std::vector<HistFileArr>& rows_;
  std::set<int, Before> order_;
  std::unordered_map<std::string, int> lookup_;
};

}  // namespace

int FindHistFile(const std::vector<HistFileArr>& list,
                 const std::string& name) {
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
                          std::vector<HistFileArr>* list,
                          std::vector<PassedOver>* passed) {
  list->clear();
  if (passed) passed->clear();
  std::vector<std::string> names;
  NameTree tree(list);
  Status s = fs->List(source_folder, &names);
  if (!s.ok())
    return s.OnSide(Status::Side::kSource).AtStep(Status::Step::kList);
  for (const std::string& name : names) {
    int32_t size = 0;
    const Entry entry = LookAt(fs, source_folder, name, &size);
    if (entry != Entry::kHistory) {
      if (passed != nullptr && entry != Entry::kOtherName) {
        PassedOver p;
        p.name = name;
        p.reason = entry == Entry::kReadOnly     ? PassedOver::kReadOnly
                   : entry == Entry::kCannotOpen ? PassedOver::kCannotOpen
                                                 : PassedOver::kNotHistory;
        p.before_row = list->size();
        passed->push_back(p);
      }
      continue;
    }
    // The list grows a hundred rows at a time.
    if (list->size() % 100 == 0) list->reserve(list->size() + 101);
    HistFileArr row;
    row.FileName = name;
    row.FolderPath = source_folder;
    row.Presence = kPresentInSource;
    row.FileSize = size;
    row.FileStamp = GetFileDosTime(fs, source_folder + name);
    list->push_back(row);
    tree.Add(static_cast<int>(list->size() - 1));
  }
  if (!list->empty()) {
    s = fs->List(target_folder, &names);
    if (!s.ok()) {
      list->clear();
      if (passed) passed->clear();
      return s.OnSide(Status::Side::kTarget).AtStep(Status::Step::kList);
    }
    for (const std::string& name : names) {
      int32_t size = 0;
      if (!IsHistoryEntry(fs, target_folder, name, &size)) continue;
      int row = tree.Find(name);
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
