// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The Jimm conversion of a fuzzed Jimm file.
// Input: [u32 owner][flags][Jimm file bytes]. flags bits 0-1 pick the file's
// name (jimm__123, jimm__12x, jimm_, or one of 150 characters: a longer one
// would take the path past the 260 characters of Windows), bit 2 puts an
// old history of the contact beside it, bits 3-4 the code page (1252, 1251,
// 874, 1250), bit 5 converts as the tool does (every JimmOptions on) with a
// copy of the Jimm file under a second name of the contact.
//
// Whatever the bytes: the Jimm file is never changed, the report has the
// "Find files" line and one line for the file, and a history written is
// records back to back, each from the owner or the contact, of event class
// 1 and type 4; where none is written an old one stays as it was. No
// working file is left. As the tool converts: the copy is merged into the
// first file's history and adds nothing to it, and makes no backup of it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_env.h"
#include "history/hist_event.h"
#include "jimm/jimm_to_quarn.h"
#include "testing/host_calls.h"
#include "util/text.h"

using namespace tovalmere;

namespace {

// A history written is records back to back, each from owner or contact,
// of class 1 and type 4.
void CheckHistory(const std::string& path, int32_t owner, int32_t contact,
                  size_t* events_out) {
  std::string bytes;
  std::vector<fuzz::Event> events;
  FUZZ_CHECK(test::ReadBytes(path, &bytes));
  FUZZ_CHECK(fuzz::CompleteEvents(path, &events));
  size_t total = 0;
  for (const fuzz::Event& e : events) {
    total += kEventHeadSize + e.text.size();
    FUZZ_CHECK(e.sender == owner || e.sender == contact);
    FUZZ_CHECK(e.event_class == 1 && e.msg_type == kMsgOrdinary);
  }
  FUZZ_CHECK(total == bytes.size());
  *events_out = events.size();
}

// bit 5: the tool's conversion of the file and a copy of it.
void AsTheTool(int32_t owner, int codepage, const std::string& folder,
               const std::string& name, const std::string& contact_text,
               const std::string& jimm_bytes, bool had_history,
               const std::string& old_history) {
  const std::string copy = "copy__" + contact_text;
  if (!contact_text.empty()) fuzz::PutFile(folder + copy, jimm_bytes);
  JimmOptions options;
  options.codepage = codepage;
  options.read_past_gaps = options.read_all_dates = true;
  options.merge_same_contact = options.refuse_lossy = true;
  JimmResult result;
  FUZZ_CHECK(
      ConvertJimmFolder(fuzz::Fs(), owner, folder, options, &result).ok());
  std::string bytes;
  FUZZ_CHECK(test::ReadBytes(folder + name, &bytes) && bytes == jimm_bytes);
  std::vector<std::string> want_names = {name};
  if (!contact_text.empty()) {
    FUZZ_CHECK(test::ReadBytes(folder + copy, &bytes) && bytes == jimm_bytes);
    want_names.push_back(copy);
  }
  const bool is_jimm =
      jimm_bytes.size() >= 2 && jimm_bytes.compare(0, 2, "\x02\x85") == 0;
  FUZZ_CHECK(result.found == (is_jimm ? want_names.size() : 0));
  FUZZ_CHECK(result.files.size() == result.found);
  // The copy (listed first) and the file fare alike.
  for (const JimmFileOutcome& f : result.files)
    FUZZ_CHECK(f.kind == result.files[0].kind);
  if (is_jimm && result.files[0].kind == JimmFileOutcome::kConverted) {
    size_t events = 0;
    CheckHistory(folder + contact_text, owner, TextToInt(contact_text),
                 &events);
    FUZZ_CHECK(result.files[0].events == events);
    if (result.files.size() == 2) {
      FUZZ_CHECK(result.files[1].merged_into == copy);
      FUZZ_CHECK(result.files[1].merged_added == 0);
      FUZZ_CHECK(result.files[1].merged_duplicates == events);
      FUZZ_CHECK(result.files[1].backups.empty());
    }
    FUZZ_CHECK(
        fuzz::BackupKept(folder, contact_text, old_history, had_history));
    want_names.push_back(contact_text);
    if (had_history) want_names.push_back(contact_text + ".bak");
  } else if (had_history) {
    FUZZ_CHECK(test::ReadBytes(folder + contact_text, &bytes) &&
               bytes == old_history);
    want_names.push_back(contact_text);
  }
  std::vector<std::string> names = test::NamesIn(folder);
  std::sort(want_names.begin(), want_names.end());
  FUZZ_CHECK(names == want_names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const int32_t owner = static_cast<int32_t>(in.U32());
  const uint8_t flags = in.Byte();
  const std::string jimm_bytes = in.Rest();

  static const char* const kNames[] = {"jimm__123", "jimm__12x", "jimm_",
                                       nullptr};
  const std::string name =
      kNames[flags & 3] ? kNames[flags & 3] : "jimm__" + std::string(144, '9');
  const std::string contact_text = name.size() > 6 ? name.substr(6) : "";
  static const int kCodePages[] = {1252, 1251, 874, 1250};
  const int codepage = kCodePages[(flags >> 3) & 3];

  const std::string folder = fuzz::FreshFolder();
  fuzz::PutFile(folder + name, jimm_bytes);
  const std::string old_history = "old history";
  const bool had_history = (flags & 4) && !contact_text.empty();
  if (had_history) fuzz::PutFile(folder + contact_text, old_history);
  if (flags & 32) {
    AsTheTool(owner, codepage, folder, name, contact_text, jimm_bytes,
              had_history, old_history);
    return 0;
  }

  const std::string report =
      test::HostJimm(fuzz::Fs(), owner, folder, codepage);

  std::string bytes;
  FUZZ_CHECK(test::ReadBytes(folder + name, &bytes) && bytes == jimm_bytes);
  const bool is_jimm =
      jimm_bytes.size() >= 2 && jimm_bytes.compare(0, 2, "\x02\x85") == 0;
  const std::string converted = name + " - convert in " + contact_text + "\r\n";
  std::vector<std::string> want_names = {name};
  if (!is_jimm) {
    FUZZ_CHECK(report == "Not found Jimm files\r\n");
  } else if (report == "Find files: 1\r\n" + converted) {
    want_names.push_back(contact_text);
    std::vector<fuzz::Event> events;
    FUZZ_CHECK(test::ReadBytes(folder + contact_text, &bytes));
    FUZZ_CHECK(fuzz::CompleteEvents(folder + contact_text, &events));
    size_t total = 0;
    const int32_t contact = TextToInt(contact_text);
    for (const fuzz::Event& e : events) {
      total += kEventHeadSize + e.text.size();
      FUZZ_CHECK(e.sender == owner || e.sender == contact);
      FUZZ_CHECK(e.event_class == 1 && e.msg_type == kMsgOrdinary);
    }
    FUZZ_CHECK(total == bytes.size());
    // What was under the contact's name is kept beside the new history.
    FUZZ_CHECK(
        fuzz::BackupKept(folder, contact_text, old_history, had_history));
    if (had_history) want_names.push_back(contact_text + ".bak");
  } else {
    FUZZ_CHECK(report ==
               "Find files: 1\r\nFile " + name + " have wrong format\r\n");
  }
  if (had_history && want_names.size() == 1) {
    want_names.push_back(contact_text);
    FUZZ_CHECK(test::ReadBytes(folder + contact_text, &bytes) &&
               bytes == old_history);
  }
  std::vector<std::string> names = test::NamesIn(folder);
  std::sort(want_names.begin(), want_names.end());
  FUZZ_CHECK(names == want_names);
  return 0;
}
