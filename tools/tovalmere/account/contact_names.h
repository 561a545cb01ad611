// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The names people give their contacts' numbers (--names FILE), for the
// outputs to show beside the numbers. FILE is UTF-8, either CSV rows of
// `number,name` (a header row is allowed, fields quoted as CSV allows) or a
// JSON object {"number": "name"}; JSON is told by the extension .json or
// by a first character "{". A blank name is no name. The file is checked
// whole before a history is read: a row that is not a number and a name,
// a number named twice, or a name with control characters is refused.

#ifndef TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_CONTACT_NAMES_H_
#define TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_CONTACT_NAMES_H_

#include <cstdint>
#include <map>
#include <string>

#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {

class ContactNames {
 public:
  // Reads the file at path (UTF-8, as typed). Not OK, saying where and
  // why, for a file that cannot be read or is not as above.
  Status Load(FileSystem* fs, const std::string& path);
  // The same from the file's bytes; json: the JSON form (else CSV).
  // Fails with what the file is wrong in, naming lines for CSV.
  Status Parse(const std::string& bytes, bool json);

  // The name of number; empty for none.
  std::string NameOf(int32_t number) const;
  bool empty() const { return names_.empty(); }
  // Every named number (as the files hold it, unsigned) and its name.
  const std::map<uint32_t, std::string>& all() const { return names_; }
  // Every number and its name, one a line: what an output made with these
  // names was made with.
  std::string Text() const;

 private:
  Status Add(const std::string& number, const std::string& name,
             const std::string& where);
  std::map<uint32_t, std::string> names_;
};

// "Anna (12345)" for a number with a name, else "12345": how the outputs
// for people name a contact.
std::string NamedNumber(int32_t number, const std::string& name);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_ACCOUNT_CONTACT_NAMES_H_
