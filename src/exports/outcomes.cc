// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "exports/outcomes.h"

#include "tovalmere.h"

namespace tovalmere {

// kStored and kProtected give the same code, so a host cannot tell from it which of the two
// happened.
uint8_t AddMessageCode(const AddMessageResult& result) {
  switch (result.outcome) {
    case AddMessageResult::kStored:
    case AddMessageResult::kProtected:
      return TOVALMERE_ADD_OK;
    case AddMessageResult::kBegun:
      return TOVALMERE_ADD_NEW_FILE;
    case AddMessageResult::kNotHistory:
      return TOVALMERE_ADD_NOT_HISTORY;
    case AddMessageResult::kFailed:
      break;
  }
  // Reached by kFailed and by a value outside the enumerators. The AddMessage export answers with
  // the same code for a null path or an exception.
  return TOVALMERE_ADD_FAILED;
}

// Folds five outcomes into four codes: kOtherKind counts as success just like kMerged. kNotWritten
// leaves the switch for the last return, whose code ReNum also gives after an exception.
uint8_t RenumCode(const RenumResult& result) {
  switch (result.outcome) {
    case RenumResult::kMerged:
    case RenumResult::kOtherKind:
      return TOVALMERE_RENUM_OK;
    case RenumResult::kNoFile:
      return TOVALMERE_RENUM_NO_FILE;
    case RenumResult::kOutOfOrder:
      return TOVALMERE_RENUM_OUT_OF_ORDER;
    case RenumResult::kNotWritten:
      break;
  }
  return TOVALMERE_RENUM_NOT_WRITTEN;
}

uint8_t SplicingCode(const SplicingResult& result) {
  switch (result.outcome) {
    case SplicingResult::kDone:
      return TOVALMERE_SPLICING_OK;
    case SplicingResult::kNoTarget:
      return TOVALMERE_SPLICING_NO_TARGET;
    case SplicingResult::kNoHistory:
      return TOVALMERE_SPLICING_NO_HISTORY;
    case SplicingResult::kNoSource:
      break;
  }
  // kNoSource ends here, and so would an unlisted value. The Splicing export returns this code
  // from its catch-all too, so it does not prove that the source was missing.
  return TOVALMERE_SPLICING_NO_SOURCE;
}

namespace {

const char* FailureReason(ContactOutcome::Failure failure) {
  switch (failure) {
    case ContactOutcome::kDiskFull:
      return "disk full";
    case ContactOutcome::kCannotReadSource:
      return "cannot read source";
    case ContactOutcome::kOutOfOrder:
      return "history out of time order";
    case ContactOutcome::kChanged:
      return "history changed while merging";
    case ContactOutcome::kSourceReadOnly:
      return "source is read-only";
    case ContactOutcome::kCannotOpenSource:
      return "cannot open source";
    case ContactOutcome::kNotHistoryFile:
      return "not a history file";
    // kNoFailure shares this text, so a kFailed contact whose reason was left unset still gets a
    // complete line.
    case ContactOutcome::kCannotWriteTarget:
    case ContactOutcome::kNoFailure:
      break;
  }
  return "cannot write target";
}

}  // namespace

// The renumbered flag shows only in the kCopied and kMerged lines. A merged contact "123" with 2
// added, 5 filtered and renumbered set gives "123 - add messages: 2; filtered messages: 5 (uin was
// change)".
std::string SplicingLine(const ContactOutcome& c) {
  std::string line = c.name;
  switch (c.kind) {
    case ContactOutcome::kCopied:
      line += c.renumbered ? " - copied with change uin" : " - copied";
      break;
    case ContactOutcome::kIdentical:
      line += " - files identical";
      break;
    case ContactOutcome::kProtected:
      line += " - history encrypted, wait next version!";
      break;
    case ContactOutcome::kMerged:
      line += " - add messages: " + std::to_string(c.added) +
              "; filtered messages: " + std::to_string(c.filtered);
      if (c.renumbered) line += " (uin was change)";
      break;
    case ContactOutcome::kFailed:
      line += " - error: ";
      line += FailureReason(c.failure);
      break;
  }
  return line;
}

std::string SplicingReport(const SplicingResult& result) {
  std::string report;
  // kNoHistory is not stopped here: with no contacts its report is the closing "\r\n" alone.
  if (result.outcome == SplicingResult::kNoSource ||
      result.outcome == SplicingResult::kNoTarget) {
    return report;
  }
  for (const ContactOutcome& c : result.contacts) {
    report += SplicingLine(c);
    report += "\r\n";
  }
  report += "\r\n";
  return report;
}

std::string JimmLine(const JimmFileOutcome& file) {
  switch (file.kind) {
    case JimmFileOutcome::kConverted:
      return file.name + " - convert in " + file.contact_text;
    case JimmFileOutcome::kCannotWrite:
      return file.name + " - cannot write " + file.contact_text;
    case JimmFileOutcome::kWrongFormat:
    case JimmFileOutcome::kLossy:
    case JimmFileOutcome::kBadDate:
      break;
  }
  // Three different failures share this wording, so the line does not tell which one it was.
  return "File " + file.name + " have wrong format";
}

// The count comes from found and the lines from files, and nothing here makes them agree.
// JimmToQuarn also calls this after an exception, on whatever the result holds by then.
std::string JimmReport(const JimmResult& result) {
  if (result.found == 0) return "Not found Jimm files\r\n";
  std::string report = "Find files: " + std::to_string(result.found) + "\r\n";
  for (const JimmFileOutcome& file : result.files) {
    report += JimmLine(file);
    report += "\r\n";
  }
  return report;
}

}  // namespace tovalmere
