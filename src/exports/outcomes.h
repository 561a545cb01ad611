// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The one place where what an operation did becomes what a host is told:
// the result codes of tovalmere.h and the report lines. The exports use it,
// and so does the command-line tool, so that both say the same.

#ifndef TOVALMERE_EXPORTS_OUTCOMES_H_
#define TOVALMERE_EXPORTS_OUTCOMES_H_

#include <cstdint>
#include <string>

#include "jimm/jimm_to_quarn.h"
#include "ops/add_message.h"
#include "ops/renum.h"
#include "ops/splicing.h"

namespace tovalmere {

// TOVALMERE_ADD_* for an AddMessage outcome.
uint8_t AddMessageCode(const AddMessageResult& result);

// TOVALMERE_RENUM_* for a RenumberContact outcome.
uint8_t RenumCode(const RenumResult& result);

// TOVALMERE_SPLICING_* for a Splicing outcome.
uint8_t SplicingCode(const SplicingResult& result);

// A contact's report line without its "\r\n": NAME " - copied",
// " - copied with change uin", " - files identical", " - history encrypted,
// wait next version!", " - add messages: A; filtered messages: F" (and
// " (uin was change)"), or " - error: " and a short reason.
std::string SplicingLine(const ContactOutcome& contact);
// The whole report: every line with "\r\n", then an empty line. Empty for
// kNoSource and kNoTarget.
std::string SplicingReport(const SplicingResult& result);

// A Jimm file's report line without its "\r\n": NAME " - convert in " N,
// NAME " - cannot write " N, or "File " NAME " have wrong format".
std::string JimmLine(const JimmFileOutcome& file);
// "Not found Jimm files", or "Find files: N" and a line per file; each line
// ends with "\r\n".
std::string JimmReport(const JimmResult& result);

}  // namespace tovalmere

#endif  // TOVALMERE_EXPORTS_OUTCOMES_H_
