// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/contact_names.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/console.h"
#include "cli/options.h"
#include "text/utf8.h"
#include "util/text.h"

namespace tovalmere {

namespace {

std::string Trimmed(const std::string& s) {
  const size_t from = s.find_first_not_of(" \t");
  if (from == std::string::npos) return std::string();
  return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

// Splits CSV into rows of fields: commas between fields, quotes around a
// field that holds commas, quotes or line breaks, "" for a quote inside.
// Each row keeps the line it began on. False, with *why, for a quote left
// open or text after a closing quote.
struct Row {
  int line = 0;
  std::vector<std::string> fields;
};

bool SplitCsv(const std::string& text, std::vector<Row>* rows,
              std::string* why) {
  size_t i = 0;
  int line = 1;
  const size_t n = text.size();
  while (i < n) {
    Row row;
    row.line = line;
    for (;;) {
      std::string field;
      if (i < n && text[i] == '"') {
        const int opened = line;
        ++i;
        for (;;) {
          if (i >= n) {
            *why = "line " + std::to_string(opened) + ": a quote is not closed";
            return false;
          }
          if (text[i] == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              field.push_back('"');
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field.push_back(text[i++]);
        }
        if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
          *why = "line " + std::to_string(line) +
                 ": text after a quoted field's closing quote";
          return false;
        }
      } else {
        while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
          field.push_back(text[i++]);
        field = Trimmed(field);
      }
      row.fields.push_back(std::move(field));
      if (i < n && text[i] == ',') {
        ++i;
        continue;
      }
      break;
    }
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
    ++line;
    // Blank lines are passed over.
    if (!(row.fields.size() == 1 && row.fields[0].empty()))
      rows->push_back(std::move(row));
  }
  return true;
}

}  // namespace

Status ContactNames::Add(const std::string& number, const std::string& name,
                         const std::string& where) {
  int32_t uin = 0;
  if (!ParseUin(Trimmed(number), &uin))
    return Status::Invalid(where, "\"" + number + "\" is not a contact number");
  std::u16string units;
  if (!Utf8ToUtf16(name, &units))
    return Status::Invalid(where, "the name is not UTF-8");
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F)
      return Status::Invalid(where, "the name holds a control character");
  }
  const std::string kept = Trimmed(name);
  if (kept.empty()) return Status::OK();
  const uint32_t key = static_cast<uint32_t>(uin);
  if (!names_.emplace(key, kept).second) {
    return Status::Invalid(
        where, "contact " + std::to_string(key) + " is named a second time");
  }
  return Status::OK();
}

Status ContactNames::Parse(const std::string& bytes, bool json) {
  names_.clear();
  std::string text = bytes;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (json) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded())
      return Status::Invalid("not JSON: give {\"number\": \"name\", ...}", "");
    if (!j.is_object())
      return Status::Invalid("the JSON is no object of {\"number\": \"name\"}",
                             "");
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string where = "\"" + it.key() + "\"";
      if (it.value().is_null()) continue;
      if (!it.value().is_string())
        return Status::Invalid(where, "the name is no string");
      Status s = Add(it.key(), it.value().get<std::string>(), where);
      if (!s.ok()) return s;
    }
    return Status::OK();
  }
  std::vector<Row> rows;
  std::string why;
  if (!SplitCsv(text, &rows, &why)) return Status::Invalid(why, "");
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const std::string where = "line " + std::to_string(row.line);
    // A first row that begins with no digits is the header.
    const std::string& first = row.fields[0];
    const size_t digits = first.compare(0, 1, "-") == 0 ? 1 : 0;
    if (r == 0 && !IsAllDigits(first.substr(digits))) continue;
    if (row.fields.size() != 2)
      return Status::Invalid(where, "give number,name (" +
                                        std::to_string(row.fields.size()) +
                                        " fields)");
    Status s = Add(row.fields[0], row.fields[1], where);
    if (!s.ok()) return s;
  }
  return Status::OK();
}

Status ContactNames::Load(FileSystem* fs, const std::string& path) {
  std::unique_ptr<RawFile> file;
  Status s = fs->OpenExisting(NativePath(path), Access::kRead,
                              Share::kReadWrite, &file);
  std::string bytes;
  if (s.ok()) {
    char buf[65536];
    size_t got = 0;
    while ((s = file->Read(buf, sizeof buf, &got)).ok() && got > 0)
      bytes.append(buf, got);
    file->Close();
  }
  if (!s.ok()) return Status::Invalid(path, "cannot be read: " + s.ToString());
  const size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(c));
  const size_t first = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  const bool json =
      ext == ".json" || (first != std::string::npos && bytes[first] == '{');
  s = Parse(bytes, json);
  if (!s.ok()) return Status::Invalid(path, s.ToString());
  return Status::OK();
}

std::string ContactNames::Text() const {
  std::string text;
  for (const auto& n : names_)
    text += std::to_string(n.first) + ',' + n.second + '\n';
  return text;
}

std::string ContactNames::NameOf(int32_t number) const {
  auto it = names_.find(static_cast<uint32_t>(number));
  return it == names_.end() ? std::string() : it->second;
}

std::string NamedNumber(int32_t number, const std::string& name) {
  const std::string digits = std::to_string(static_cast<uint32_t>(number));
  return name.empty() ? digits : name + " (" + digits + ")";
}

}  // namespace tovalmere
