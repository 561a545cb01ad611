// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/splicing.h"

#include <vector>

#include "history/probe.h"
#include "ops/copy_history_file.h"
#include "ops/hist_file_list.h"
#include "ops/merge_until_ordered.h"
#include "ops/scan_history_folders.h"

namespace tovalmere {

namespace {

bool CanList(FileSystem* fs, const std::string& folder) {
  std::vector<std::string> names;
  return fs->List(folder, &names).ok() && !names.empty();
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A short lower-case reason for the report line.
std::string Reason(const Status& s, const std::string& source) {
  if (s.IsNoSpace()) return "disk full";
  if (StartsWith(s.message(), source)) return "cannot read source";
  return "cannot write target";
}

}  // namespace

uint8_t Splicing(FileSystem* fs, const std::string& source_folder,
                 const std::string& target_folder, std::string* report,
                 SplicingCounts* counts, SplicingObserver* observer) {
  report->clear();
  SplicingCounts local;
  SplicingCounts& c = counts ? *counts : local;
  c = SplicingCounts();
  if (!CanList(fs, source_folder)) return kSplicingNoSource;
  if (!CanList(fs, target_folder)) return kSplicingNoTarget;

  // A folder that could be listed a moment ago may fail the scan's own
  // listing; that is no folder without histories (14) but one that cannot
  // be listed, and the previous call's list stays as it was.
  std::vector<HistFileArr> scanned;
  Status scan = ScanHistoryFolders(fs, source_folder, target_folder, &scanned);
  if (!scan.ok()) {
    return StartsWith(scan.message(), target_folder + ":") ? kSplicingNoTarget
                                                           : kSplicingNoSource;
  }
  std::vector<HistFileArr>& list = HistFileList();
  list.swap(scanned);
  const uint8_t result = list.empty() ? kSplicingNoHistory : kSplicingOk;

  // One pair info for the whole call: the flags of one contact's probe stay
  // until the next probe, the counts are set by every merge.
  THistPairInfo info = {};
  for (size_t i = 0; i < list.size(); ++i) {
    const HistFileArr& row = list[i];
    const std::string source = source_folder + row.FileName;
    const std::string target = target_folder + row.FileName;
    std::string line = row.FileName;
    if (row.Presence != 2) {
      bool changed = false;
      Status s = CopyHistoryFile(fs, row.FolderPath + row.FileName, target_folder, &changed);
      if (s.ok()) {
        line += changed ? " - copied with change uin" : " - copied";
        ++c.copied;
      } else {
        line += " - error: " + Reason(s, source);
        ++c.failed;
      }
    } else if (row.Identical) {
      line += " - files identical";
      ++c.identical;
    } else {
      Status s = ProbeHistoryPair(fs, source, target, &info);
      if (!s.ok()) {
        line += " - error: " + Reason(s, source);
        ++c.failed;
      } else if (info.KindA != -1 || info.KindB != -1) {
        line += " - history encrypted, wait next version!";
        ++c.protected_files;
      } else {
        MergeOutcome m = MergeUntilOrdered(fs, source, target, &info);
        if (m.kind == MergeOutcome::kMerged) {
          line += " - add messages: " + std::to_string(info.AddedCount) +
                  "; filtered messages: " + std::to_string(info.FilteredCount);
          if (info.OwnersDiffer) line += " (uin was change)";
          ++c.merged;
          c.added += info.AddedCount;
          c.filtered += info.FilteredCount;
        } else if (m.kind == MergeOutcome::kOutOfOrder) {
          line += " - error: history out of time order";
          ++c.failed;
        } else {
          line += " - error: " + Reason(m.status, source);
          ++c.failed;
        }
      }
    }
    *report += line;
    *report += "\r\n";
    if (observer) observer->OnContact(line, i + 1, list.size());
  }
  *report += "\r\n";
  return result;
}

}  // namespace tovalmere
