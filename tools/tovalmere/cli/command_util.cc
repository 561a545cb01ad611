// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "cli/command_util.h"

#include <cstdio>
#include <vector>

#include "cli/console.h"
#include "history/hist_event.h"
#include "history/history_files.h"
#include "text/ole_date.h"
#include "util/text.h"

namespace tovalmere {

namespace {

const char* Separators(char separator) {
  return separator == '/' ? "/" : "/\\";
}

// The file layer's message without the path it begins with, which the
// caller names already.
std::string WithoutPath(const std::string& native, const Status& s) {
  return s.path() == native ? s.detail() : s.ToString();
}

// Why path could not be opened, in a few words.
std::string WhyCannotOpen(FileSystem* fs, const std::string& native,
                          const Status& s) {
  if (s.IsNotFound()) return "no such file";
  std::vector<std::string> names;
  if (fs->List(native + fs->Separator(), &names).ok()) return "is a folder";
  return WithoutPath(native, s);
}

}  // namespace

std::string FileNameOf(const std::string& path, char separator) {
  const size_t at = path.find_last_of(Separators(separator));
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string FolderOf(const std::string& path, char separator) {
  const size_t at = path.find_last_of(Separators(separator));
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

bool ContactOfPath(const std::string& path, char separator, int32_t* contact) {
  const std::string name = FileNameOf(path, separator);
  if (name.empty() || !IsAllDigits(name)) return false;
  *contact = TextToInt(name);
  return true;
}

std::string NativeFolder(FileSystem* fs, const std::string& folder) {
  // NativePath turns '/' into the Windows separator, so only that one ends
  // a native folder.
  std::string native = NativePath(folder.empty() ? "." : folder);
  if (native.back() != fs->Separator()) native += fs->Separator();
  return native;
}

bool FolderExists(FileSystem* fs, const std::string& folder) {
  std::vector<std::string> names;
  return fs->List(NativeFolder(fs, folder), &names).ok();
}

bool CanBeMade(FileSystem* fs, const std::string& path, Console* console) {
  const std::string folder = FolderOf(path, fs->Separator());
  if (FolderExists(fs, folder)) return true;
  PrintError(console, folder.empty() ? "." : folder, "no such folder");
  return false;
}

bool OpenForReading(FileSystem* fs, const std::string& path, Console* console,
                    std::unique_ptr<BufferedReader>* file, int32_t* kind,
                    int64_t* size) {
  const std::string native = NativePath(path);
  Status s = OpenHistoryForReading(fs, native, file, kind, size);
  if (!s.ok()) {
    PrintError(console, path, WhyCannotOpen(fs, native, s));
    return false;
  }
  return true;
}

std::string NotHistoryText(int32_t kind, int64_t size) {
  if (size >= 4 && (kind == kKindOrdinary || kind == kKindProtected))
    return std::string();
  return NotHistoryError(std::string(), kind, size).detail();
}

bool OpenOrdinaryHistory(FileSystem* fs, const std::string& path,
                         const Refusal& refusal, Console* console,
                         std::unique_ptr<BufferedReader>* file) {
  int32_t kind = 0;
  int64_t size = 0;
  if (!OpenForReading(fs, path, console, file, &kind, &size)) return false;
  const std::string not_history = NotHistoryText(kind, size);
  if (!not_history.empty() || kind == kKindProtected) {
    PrintError(console, path,
               not_history.empty() ? refusal.protected_history
                                   : not_history + refusal.not_history_suffix);
    file->reset();
    return false;
  }
  return true;
}

std::string TimeText(double time) {
  std::string out;
  if (!FormatOleDate(time, &out))
    out = "(no date: " + std::to_string(time) + ")";
  return out;
}

std::string UinText(int32_t uin) {
  return std::to_string(static_cast<uint32_t>(uin));
}

std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

namespace {

std::string Bytes(int64_t n) {
  return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

std::string WhyKept(const Backup& b) {
  switch (b.reason) {
    case Backup::kLeftOut: {
      std::string why;
      if (b.damaged_bytes > 0) why = Bytes(b.damaged_bytes) + " of damage";
      if (b.cut_short_bytes > 0) {
        if (!why.empty()) why += " and ";
        why += Bytes(b.cut_short_bytes) + " of a damaged record";
      }
      return why +
             (b.damaged_bytes + b.cut_short_bytes == 1 ? " was" : " were") +
             " left out";
    }
    case Backup::kTimeChanged:
      return std::to_string(b.times_changed) +
             (b.times_changed == 1 ? " event was" : " events were") +
             " given a new time to put the history in order";
    case Backup::kNotHistory:
      return "it was no history, and the copied history took its name";
    case Backup::kOverwritten:
      return "the converted history took its name";
  }
  return std::string();
}

}  // namespace

void PrintBackups(Console* console, const std::vector<Backup>& backups) {
  for (const Backup& b : backups) {
    *console->out << b.path << ": the old file was kept as " << b.backup << ": "
                  << WhyKept(b) << '\n';
  }
}

}  // namespace tovalmere
