// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What the commands share about the files they are named: what a path's
// parts mean, opening a history, and saying plainly what keeps a file from
// being used.

#ifndef TOVALMERE_TOOLS_TOVALMERE_CLI_COMMAND_UTIL_H_
#define TOVALMERE_TOOLS_TOVALMERE_CLI_COMMAND_UTIL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "history/replacement.h"
#include "platform/buffered_file.h"
#include "platform/file_system.h"

namespace tovalmere {

// The file name: what follows the last separator ('/' counts on Windows
// too, where people type both).
std::string FileNameOf(const std::string& path, char separator);

// The folder part of path, with its separator; "" for a bare name.
std::string FolderOf(const std::string& path, char separator);

// The contact number a history's file name gives, when the name is a number.
bool ContactOfPath(const std::string& path, char separator, int32_t* contact);

// A folder as typed, in the form the operations take it: native, ending
// with the separator; "" is the current folder.
std::string NativeFolder(FileSystem* fs, const std::string& folder);

// Whether folder (with or without its trailing separator) can be listed.
bool FolderExists(FileSystem* fs, const std::string& folder);

// Whether the folder a new file of path would go in exists; when not, says
// "no such folder" on console->err.
bool CanBeMade(FileSystem* fs, const std::string& path, Console* console);

// Opens a file for reading and tells its kind (its first int32) and size;
// on failure says on console->err what keeps it from being read ("no such
// file", "is a folder", ...).
bool OpenForReading(FileSystem* fs, const std::string& path, Console* console,
                    std::unique_ptr<BufferedReader>* file, int32_t* kind,
                    int64_t* size);

// For a file that is no history: "not a history file (...)"; empty for the
// kinds -1 and -3.
std::string NotHistoryText(int32_t kind, int64_t size);

// What a command says of a file it will not work on, after "PATH: ".
struct Refusal {
  std::string not_history_suffix;  // after "not a history file (...)"
  std::string protected_history;   // the whole text for a protected history
};

// Opens an ordinary history (kind -1) for reading. A file that cannot be
// read, is no history or is protected is refused on console->err, in the
// words of refusal for the last two; then false and *file is empty.
bool OpenOrdinaryHistory(FileSystem* fs, const std::string& path,
                         const Refusal& refusal, Console* console,
                         std::unique_ptr<BufferedReader>* file);

// "YYYY-MM-DD HH:MM:SS", or the number when it is no date.
std::string TimeText(double time);

// A contact or owner number as people type it, 0 to 4294967295.
std::string UinText(int32_t uin);

// "1 event", "2 events".
std::string Plural(int64_t n, const char* one, const char* many);

// One line on console->out for every old file a change kept beside its
// history: "42: the old file was kept as 42.bak: 924 bytes of a damaged
// record were left out".
void PrintBackups(Console* console, const std::vector<Backup>& backups);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_CLI_COMMAND_UTIL_H_
