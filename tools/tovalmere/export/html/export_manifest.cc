// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/export_manifest.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tovalmere {

namespace {

// One line a fact, its fields parted by tabs:
//   contact MADE_WITH FILE PATH NUMBER BYTES CODEPAGE NAME HAS_ID SIZE
//           MTIME VOLUME INDEX OVERVIEW
//   tally   ALL(6) UNDATED(6) FIRST_IN_FILE LAST_IN_FILE ORDER_BREAKS
//           DAMAGED_BYTES DAMAGED_STRETCHES CUT_SHORT OWNER_KNOWN OWNER
//   month   KEY TALLY(6)
//   page    KEY LABEL FILE SEARCH YEAR MESSAGES
//   file    PATH
// each "tally", "month", "page" and "file" line belonging to the contact
// above it; times are the bits of their doubles.
constexpr char kFirstLine[] = "tovalmere html contacts 1";

uint64_t Fnv(const char* p, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(p[i]);
    h *= 1099511628211ull;
  }
  return h;
}

void Field(const std::string& text, std::string* out) {
  out->push_back('\t');
  for (char c : text) {
    switch (c) {
      case '\\':
        *out += "\\\\";
        break;
      case '\t':
        *out += "\\t";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\r':
        *out += "\\r";
        break;
      default:
        out->push_back(c);
    }
  }
}
void Field(int64_t n, std::string* out) { Field(std::to_string(n), out); }
void Field(uint64_t n, std::string* out) { Field(std::to_string(n), out); }
void Field(double d, std::string* out) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  Field(bits, out);
}
void Field(const Tally& t, std::string* out) {
  Field(t.in, out);
  Field(t.out, out);
  Field(t.bytes, out);
  Field(int64_t{t.dated}, out);
  Field(t.first, out);
  Field(t.last, out);
}

// The fields of one line, read in order; any that is missing or no number
// where one is due makes the reader bad.
class Fields {
 public:
  explicit Fields(const std::string& line) {
    std::string f;
    bool escaped = false;
    for (char c : line) {
      if (escaped) {
        escaped = false;
        if (c == 't')
          f.push_back('\t');
        else if (c == 'n')
          f.push_back('\n');
        else if (c == 'r')
          f.push_back('\r');
        else if (c == '\\')
          f.push_back('\\');
        else
          bad_ = true;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '\t') {
        fields_.push_back(std::move(f));
        f.clear();
      } else {
        f.push_back(c);
      }
    }
    if (escaped) bad_ = true;
    fields_.push_back(std::move(f));
  }

  const std::string& kind() const { return fields_[0]; }
  bool ok() const { return !bad_ && at_ == fields_.size(); }

  void Get(std::string* s) {
    if (at_ >= fields_.size()) {
      bad_ = true;
      return;
    }
    *s = fields_[at_++];
  }
  void Get(uint64_t* n) {
    std::string s;
    Get(&s);
    if (bad_ || s.empty() || s[0] == '-') {
      bad_ = true;
      return;
    }
    char* end = nullptr;
    errno = 0;
    *n = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') bad_ = true;
  }
  void Get(int64_t* n) {
    std::string s;
    Get(&s);
    if (bad_ || s.empty()) {
      bad_ = true;
      return;
    }
    char* end = nullptr;
    errno = 0;
    *n = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') bad_ = true;
  }
  template <typename Int>
  void GetInt(Int* n) {
    int64_t v = 0;
    Get(&v);
    *n = static_cast<Int>(v);
    if (static_cast<int64_t>(*n) != v) bad_ = true;
  }
  void Get(bool* b) {
    int64_t v = 0;
    Get(&v);
    if (v != 0 && v != 1) bad_ = true;
    *b = v == 1;
  }
  void Get(double* d) {
    uint64_t bits = 0;
    Get(&bits);
    std::memcpy(d, &bits, sizeof bits);
  }
  void Get(Tally* t) {
    Get(&t->in);
    Get(&t->out);
    Get(&t->bytes);
    Get(&t->dated);
    Get(&t->first);
    Get(&t->last);
  }

 private:
  std::vector<std::string> fields_;
  size_t at_ = 1;
  bool bad_ = false;
};

bool ParseLine(const std::string& line, std::vector<ContactRecord>* records) {
  Fields f(line);
  if (f.kind() == "contact") {
    records->emplace_back();
    ContactRecord& r = records->back();
    ExportContact& c = r.summary.contact;
    f.Get(&r.made_with);
    f.Get(&c.file);
    f.Get(&c.path);
    f.GetInt(&c.contact);
    f.Get(&c.bytes);
    f.GetInt(&c.codepage);
    f.Get(&c.name);
    f.Get(&c.has_identity);
    f.Get(&c.identity.size);
    f.Get(&c.identity.mtime_ns);
    f.Get(&c.identity.volume);
    f.Get(&c.identity.index);
    f.Get(&r.summary.overview);
    return f.ok();
  }
  if (records->empty()) return false;
  ContactSummary& s = records->back().summary;
  if (f.kind() == "tally") {
    ContactTally& t = s.tally;
    f.Get(&t.all);
    f.Get(&t.undated);
    f.Get(&t.first_in_file);
    f.Get(&t.last_in_file);
    f.Get(&t.order_breaks);
    f.Get(&t.damaged_bytes);
    f.Get(&t.damaged_stretches);
    f.Get(&t.cut_short);
    f.Get(&t.owner_known);
    f.GetInt(&t.owner);
  } else if (f.kind() == "month") {
    MonthKey key = 0;
    Tally t;
    f.GetInt(&key);
    f.Get(&t);
    s.tally.months[key] = t;
  } else if (f.kind() == "page") {
    ContactSummary::Page p;
    f.Get(&p.key);
    f.Get(&p.label);
    f.Get(&p.file);
    f.Get(&p.search);
    f.GetInt(&p.year);
    f.Get(&p.messages);
    s.pages.push_back(std::move(p));
  } else if (f.kind() == "file") {
    std::string path;
    f.Get(&path);
    records->back().files.push_back(std::move(path));
  } else {
    return false;
  }
  return f.ok();
}

}  // namespace

std::string ManifestText(const std::vector<ContactRecord>& records) {
  std::string out = kFirstLine;
  out.push_back('\n');
  for (const ContactRecord& r : records) {
    const ContactSummary& s = r.summary;
    const ExportContact& c = s.contact;
    out += "contact";
    Field(r.made_with, &out);
    Field(c.file, &out);
    Field(c.path, &out);
    Field(int64_t{c.contact}, &out);
    Field(c.bytes, &out);
    Field(int64_t{c.codepage}, &out);
    Field(c.name, &out);
    Field(int64_t{c.has_identity}, &out);
    Field(c.identity.size, &out);
    Field(c.identity.mtime_ns, &out);
    Field(c.identity.volume, &out);
    Field(c.identity.index, &out);
    Field(s.overview, &out);
    out += "\ntally";
    const ContactTally& t = s.tally;
    Field(t.all, &out);
    Field(t.undated, &out);
    Field(t.first_in_file, &out);
    Field(t.last_in_file, &out);
    Field(t.order_breaks, &out);
    Field(t.damaged_bytes, &out);
    Field(t.damaged_stretches, &out);
    Field(int64_t{t.cut_short}, &out);
    Field(int64_t{t.owner_known}, &out);
    Field(int64_t{t.owner}, &out);
    out.push_back('\n');
    for (const auto& m : t.months) {
      out += "month";
      Field(int64_t{m.first}, &out);
      Field(m.second, &out);
      out.push_back('\n');
    }
    for (const ContactSummary::Page& p : s.pages) {
      out += "page";
      Field(p.key, &out);
      Field(p.label, &out);
      Field(p.file, &out);
      Field(p.search, &out);
      Field(int64_t{p.year}, &out);
      Field(p.messages, &out);
      out.push_back('\n');
    }
    for (const std::string& file : r.files) {
      out += "file";
      Field(file, &out);
      out.push_back('\n');
    }
  }
  out += "end\t" + std::to_string(Fnv(out.data(), out.size())) + "\n";
  return out;
}

bool ParseManifest(const std::string& text,
                   std::vector<ContactRecord>* records) {
  records->clear();
  // The check covers everything up to the last line, "end\tCHECK\n".
  if (text.empty() || text.back() != '\n') return false;
  const size_t end = text.rfind("\nend\t", text.size() - 1);
  if (end == std::string::npos) return false;
  const std::string check = text.substr(end + 5, text.size() - end - 6);
  if (check != std::to_string(Fnv(text.data(), end + 1))) return false;
  const size_t head = std::strlen(kFirstLine);
  if (text.compare(0, head, kFirstLine) != 0 || text[head] != '\n')
    return false;
  for (size_t at = head + 1; at <= end;) {
    const size_t nl = text.find('\n', at);
    if (!ParseLine(text.substr(at, nl - at), records)) {
      records->clear();
      return false;
    }
    at = nl + 1;
  }
  return true;
}

}  // namespace tovalmere
