// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The HTML export's record of its own contacts, kept in the exported folder
// (kManifestName): for each contact, the history file its pages were made
// from (size, time stamp, identity), what else they were made with, what
// the contact table shows of it, and the files its maker wrote. Exporting
// again into the folder carries those files over for a contact whose
// history and options are unchanged, without reading it, and still lists
// and counts it in the index from the figures kept here.
//
// The text ends with a check of all before it: a manifest cut short or
// damaged is no manifest, and every contact is then made anew.

#ifndef TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_EXPORT_MANIFEST_H_
#define TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_EXPORT_MANIFEST_H_

#include <string>
#include <vector>

#include "export/html/contact_history.h"

namespace tovalmere {

constexpr char kManifestName[] = ".tovalmere-contacts";

struct ContactRecord {
  // What the files were made with besides the history: options, versions,
  // names. Equal strings, equal files.
  std::string made_with;
  ContactSummary summary;          // summary.contact.identity: the history read
  std::vector<std::string> files;  // relative to the folder, with '/'
};

std::string ManifestText(const std::vector<ContactRecord>& records);

// False, with *records empty, for a text that is damaged, cut short or of
// another layout.
bool ParseManifest(const std::string& text,
                   std::vector<ContactRecord>* records);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_EXPORT_HTML_EXPORT_MANIFEST_H_
