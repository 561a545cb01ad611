// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Where `tovalmere export` puts an account: one sink per output format
// (sqlite, json, csv, txt, html). The export command walks the account's
// histories and hands each sink the same calls, in this order:
//
//   Holds(contact), for a sink without makers: when true, nothing
//   else for this contact
//   BeginContact(contact)
//   Message(piece) for every piece of the history, in file order
//   EndContact(read, tally)
//   ... the next contact, or ProtectedContact(contact) for a protected
//   history, which has nothing that can be read ...
//   Gone(present) after a walk of the whole account
//   Finish(outcome)
//
// A contact the sink holds Unchanged (asked of every contact before the
// walk) gets Carry in place of its BeginContact ... EndContact, and its
// history is not read.
//
// A sink keeps its output consistent at every moment: a contact's output
// becomes visible under its final name only in EndContact with an OK
// read, all of it at once, and a new output only in Finish with
// an OK outcome. A failure it returns stops the export; the command then
// calls Finish with that failure, and the sink removes whatever it had not
// made final. A read that is not OK (the history could not be read to its
// end) means: drop what this contact got so far, keep what an
// earlier export made of it, and go on.
//
// A sink whose contacts take long to make may give the command a
// ContactMaker for each: BeginContact, Message and the making part of
// EndContact in an object of its own, which the command may run on another
// thread, ahead of the contact's turn. At the turn the command hands the
// sink the maker (Made) in place of BeginContact and the Message calls,
// then calls EndContact as ever.
//
// Not thread safe: the command calls a sink from one thread.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_SINK_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_SINK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account/contact_names.h"
#include "account/contact_tally.h"
#include "account/history_walk.h"
#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

// One history of the account, as BeginContact gets it.
struct ExportContact {
  std::string file;  // the history's file name, the contact's number in digits
  std::string path;  // the history as people name it (UTF-8)
  int32_t contact = 0;
  int64_t bytes = 0;  // the file's size
  int codepage = 0;   // what its texts were read as
  std::string name;   // from --names; empty: none
  // The history file's as it was before its reading began; unknown when
  // the file system could not tell.
  bool has_identity = false;
  FileIdentity identity;
};

// What an output holds of a contact it already has as its history is now.
struct KeptContact {
  int64_t messages = 0;
  bool damaged = false;  // damaged stretches or a cut-short end marked
};

// What every sink is made from.
struct ExportTarget {
  FileSystem* fs = nullptr;
  std::string out;     // OUT as typed (UTF-8)
  std::string source;  // the account folder as typed
  std::string tool_version;
  size_t page_messages =
      0;  // html: at most this many pieces a page; 0 the default
  int state = 0;  // the scrambling state the texts were read with
  bool spreadsheet = false;  // csv: made for spreadsheets (dump_writer.h)
  // The names of --names, for the senders a sink shows; null: none.
  std::shared_ptr<const ContactNames> names;
  // The reading's options that change what a contact's output holds
  // (--since, --until, --names), as text: an export again with another
  // makes every contact anew.
  std::string reading;
  // How the texts are read besides the code page (the scrambling state,
  // the dates asked for): a contact an earlier export read otherwise is
  // read again.
  std::string read_with;
};

// One contact's output made from its pieces, apart from the sink: Begin,
// every piece, then End. Safe to use on any thread, one at a time.
class ContactMaker {
 public:
  virtual ~ContactMaker() = default;
  virtual Status Begin(const ExportContact& contact) = 0;
  virtual void Piece(const WalkPiece& piece) = 0;
  // Makes the contact, appending its bytes to *made (they are handed to the
  // sink with the maker; what they are is the maker's and its sink's own
  // business). A failure shows at the sink's EndContact.
  virtual void End(const ContactTally& tally, std::string* made) = 0;
};

class ExportSink {
 public:
  virtual ~ExportSink() = default;
  // The form piece.text comes in: UTF-8, unless the sink converts the texts
  // from contact.codepage itself (the HTML sink does, with the pages).
  virtual WalkOptions::Text TextForm() const {
    return WalkOptions::Text::kUtf8;
  }
  virtual Status BeginContact(const ExportContact& contact) = 0;
  virtual Status Message(const WalkPiece& piece) = 0;
  // tally: what the account's walk counted of the contact; a sink shows
  // those figures and counts none of its own.
  virtual Status EndContact(const Status& read, const ContactTally& tally) = 0;
  // A sink that lists the account's contacts names it; the others pass it
  // over.
  virtual Status ProtectedContact(const ExportContact& /*contact*/) {
    return Status::OK();
  }
  virtual Status Finish(const Status& outcome) = 0;

  // Whether an earlier export in OUT holds the contact as this one would
  // make it: made from the same history file, unchanged since (its
  // identity), with the same options. Its output can then be carried over
  // without the history being read. Asked before the walk; the default:
  // never.
  virtual bool Unchanged(const ExportContact& /*contact*/) { return false; }
  // At the turn of a contact Unchanged said yes to: its output taken over
  // from the earlier export, and *tally set to what the walk counted of it
  // then.
  virtual Status Carry(const ExportContact& contact, ContactTally* /*tally*/) {
    return Status::Invalid(contact.path, "this sink carries nothing over");
  }
  // Asked of a sink without makers before a contact is read (a new output
  // has nothing to keep): *holds true when the output holds
  // the contact as the history is now (the same file, read the same way,
  // as an earlier export recorded it), with what it holds of it in *kept.
  // The command then reads it not and calls nothing else for it. The
  // default: every contact is read.
  virtual Status Holds(const ExportContact& /*contact*/, bool* holds,
                      KeptContact* /*kept*/) {
    *holds = false;
    return Status::OK();
  }
  // Before Finish, after a walk of the whole account: present holds the
  // file name of every history of the folder. Names in *gone (as people
  // know them) the contacts the output holds whose history is no longer
  // there, and with prune takes them out; the default holds none.
  virtual Status Gone(const std::vector<std::string>& /*present*/,
                      bool /*prune*/, std::vector<std::string>* /*gone*/) {
    return Status::OK();
  }

  // A maker for one contact; null (the default) where the sink makes its
  // contacts itself in EndContact. Safe to call from any thread.
  virtual std::unique_ptr<ContactMaker> NewMaker() const { return nullptr; }
  // How many makers may work at once, at most.
  virtual unsigned MakerThreads() const { return 8; }
  // The next contact, as one of this sink's makers began it (OK) and took
  // its pieces; made: what its End appended, if it was called (an OK
  // read).
  virtual Status Made(std::unique_ptr<ContactMaker> /*maker*/,
                      std::string /*made*/) {
    return Status::Invalid("export", "this sink has no makers");
  }
};

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_EXPORT_SINK_H_
