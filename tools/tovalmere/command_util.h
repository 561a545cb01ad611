// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What the subcommands share: naming files and what is wrong with them, and
// surveying a history from end to end.

#ifndef TOVALMERE_TOOLS_TOVALMERE_COMMAND_UTIL_H_
#define TOVALMERE_TOOLS_TOVALMERE_COMMAND_UTIL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "piece_reader.h"
#include "platform/buffered_file.h"
#include "platform/file_system.h"
#include "state_guess.h"

namespace tovalmere {

// The file name: what follows the last separator ('/' counts on Windows
// too, where people type both).
std::string FileNameOf(const std::string& path, char separator);

// The folder part of path, with its separator; "" for a bare name.
std::string FolderOf(const std::string& path, char separator);

// The contact number a history's file name gives, when the name is a number.
bool ContactOfPath(const std::string& path, char separator, int32_t* contact);

// Whether folder (with or without its trailing separator) can be listed.
bool FolderExists(FileSystem* fs, const std::string& folder);

// Opens a history for reading; on failure says on console->err what keeps
// it from being read ("no such file", "is a folder", ...).
bool OpenForReading(FileSystem* fs, const std::string& path, Console* console,
                    std::unique_ptr<BufferedFile>* file, int32_t* kind, int64_t* size);

// For a file that is no history: "not a history file (...)"; empty for the
// kinds -1 and -3.
std::string NotHistoryText(int32_t kind, int64_t size);

// "YYYY-MM-DD HH:MM:SS", or the number when it is no date.
std::string TimeText(double time);

// What a walk over an ordinary history finds.
struct Survey {
  int64_t events = 0;
  bool owner_known = false;
  int32_t owner = 0;
  double first_time = 0;
  double last_time = 0;
  int64_t order_breaks = 0;  // events earlier than the one before them
  int64_t damaged_bytes = 0;
  int64_t damaged_stretches = 0;
  bool cut_short = false;
  HistoryPiece tail;  // the cut-short record, when there is one
  std::vector<double> times;  // stored times of the events, when asked for
};

// Walks file from its start. guesser, when given, receives the texts;
// keep_times fills survey->times. Returns the file's status.
Status SurveyHistory(BufferedFile* file, bool has_contact, int32_t contact,
                     StateGuesser* guesser, Survey* survey, bool keep_times = false);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_COMMAND_UTIL_H_
