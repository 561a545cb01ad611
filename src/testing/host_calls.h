// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The operations as a host sees them, on any file system: the result code
// and the report the exports would give for the same call. Tests that check
// codes and report lines call these.

#ifndef TOVALMERE_TESTING_HOST_CALLS_H_
#define TOVALMERE_TESTING_HOST_CALLS_H_

#include <cstdint>
#include <string>

#include "codepage/codepage.h"
#include "ops/splicing.h"
#include "platform/file_system.h"
#include "tovalmere.h"

namespace tovalmere {

constexpr uint8_t kAddOk = TOVALMERE_ADD_OK;
constexpr uint8_t kAddFailed = TOVALMERE_ADD_FAILED;
constexpr uint8_t kAddNotHistory = TOVALMERE_ADD_NOT_HISTORY;
constexpr uint8_t kAddNewFile = TOVALMERE_ADD_NEW_FILE;
constexpr uint8_t kSplicingOk = TOVALMERE_SPLICING_OK;
constexpr uint8_t kSplicingNoSource = TOVALMERE_SPLICING_NO_SOURCE;
constexpr uint8_t kSplicingNoTarget = TOVALMERE_SPLICING_NO_TARGET;
constexpr uint8_t kSplicingNoHistory = TOVALMERE_SPLICING_NO_HISTORY;

namespace test {

uint8_t HostAddMessage(FileSystem* fs, const std::string& path,
                       uint8_t event_class, int32_t sender, double time,
                       const std::string& text);
uint8_t HostRenum(FileSystem* fs, const std::string& file_a,
                  const std::string& file_b);
// *report gets the report; counts, when given, the counts.
uint8_t HostSplicing(FileSystem* fs, const std::string& source,
                     const std::string& target, std::string* report,
                     SplicingCounts* counts = nullptr);
std::string HostJimm(FileSystem* fs, int32_t owner, const std::string& folder,
                     int codepage = kAnsiCodePage);

}  // namespace test
}  // namespace tovalmere

#endif  // TOVALMERE_TESTING_HOST_CALLS_H_
