// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/host_calls.h"

#include "exports/outcomes.h"
#include "jimm/jimm_to_quarn.h"
#include "ops/add_message.h"
#include "ops/renum.h"

namespace tovalmere {
namespace test {

uint8_t HostAddMessage(FileSystem* fs, const std::string& path,
                       uint8_t event_class, int32_t sender, double time,
                       const std::string& text) {
  NewMessage message;
  message.event_class = event_class;
  message.sender_uin = sender;
  message.time = time;
  message.text = text;
  AddMessageResult result;
  AddMessage(fs, path, message, &result);
  return AddMessageCode(result);
}

uint8_t HostRenum(FileSystem* fs, const std::string& file_a,
                  const std::string& file_b) {
  RenumResult result;
  RenumberContact(fs, file_a, file_b, &result);
  return RenumCode(result);
}

uint8_t HostSplicing(FileSystem* fs, const std::string& source,
                     const std::string& target, std::string* report,
                     SplicingCounts* counts) {
  SplicingResult result;
  Splicing(fs, source, target, &result);
  *report = SplicingReport(result);
  if (counts) *counts = result.counts;
  return SplicingCode(result);
}

std::string HostJimm(FileSystem* fs, int32_t owner, const std::string& folder,
                     int codepage) {
  JimmResult result;
  ConvertJimmFolder(fs, owner, folder, codepage, &result);
  return JimmReport(result);
}

}  // namespace test
}  // namespace tovalmere
