// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "stats/stats_writer.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "text/ole_date.h"

namespace tovalmere {

namespace {

using Json = nlohmann::ordered_json;

// The rows of a contact's months: each month in order, then the messages
// whose time is no date under "none".
template <typename Row>
void ForEachMonth(const ContactTally& t, const Row& row) {
  for (const auto& m : t.months) row(MonthText(m.first), m.second);
  // The "none" row appears only when it has messages to count, so a contact whose messages are all
  // dated has none.
  if (t.undated.messages() > 0) row(std::string("none"), t.undated);
}

// dated is checked first because first and last mean something only when it is set. The empty
// result becomes a blank in the text and CSV forms and null in JSON.
std::string TimeOrEmpty(const Tally& t, double time) {
  std::string text;
  if (!t.dated || !FormatOleDate(time, &text)) return std::string();
  return text;
}

// Code points, for lining names up.
size_t Width(const std::string& utf8) {
  size_t n = 0;
  // Counts the bytes that do not continue a sequence: "é" is C3 A9, and only C3 counts, giving 1.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// The name column of the text form: width code points, or none at all.
std::string NameCell(const std::string& name, size_t width) {
  if (width == 0) return std::string();
  // The min keeps the unsigned subtraction from wrapping when a name is wider than the column;
  // such a name gets no padding but keeps the separating space.
  return name + std::string(width - std::min(width, Width(name)), ' ') + ' ';
}

std::string CsvField(const std::string& text) {
  // A field is quoted only if it holds a comma, a quote or a line break. Quotes inside are
  // doubled, so a"b is written as "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + '"';
}

// name must come padded from NameCell, since printf widths count bytes and would misplace names
// outside ASCII. It is streamed between the two formatted parts, so the fixed buffer does not
// limit its length.
void TextRow(std::ostream* out, const std::string& contact,
             const std::string& name, const std::string& month,
             const Tally& t) {
  char line[160];
  std::snprintf(line, sizeof line, "%-12s ", contact.c_str());
  *out << line << name;
  // These widths match the spacing typed into the header line in WriteStats; change both together.
  std::snprintf(line, sizeof line, "%-7s %8lld %8lld %11lld  %-19s  %s\n",
                month.c_str(), static_cast<long long>(t.in),
                static_cast<long long>(t.out), static_cast<long long>(t.bytes),
                TimeOrEmpty(t, t.first).c_str(),
                TimeOrEmpty(t, t.last).c_str());
  *out << line;
}

// Adds to the object it is given, so the keys set before the call come first: ordered_json keeps
// the order of insertion.
void AddTally(const Tally& t, Json* j) {
  (*j)["in"] = t.in;
  (*j)["out"] = t.out;
  (*j)["bytes"] = t.bytes;
  const std::string first = TimeOrEmpty(t, t.first),
                    last = TimeOrEmpty(t, t.last);
  (*j)["first"] = first.empty() ? Json() : Json(first);
  (*j)["last"] = last.empty() ? Json() : Json(last);
}

}  // namespace

void WriteStats(StatsFormat format,
                const std::vector<ContactActivity>& contacts, const Tally& all,
                std::ostream* out) {
  switch (format) {
    case StatsFormat::kText: {
      // A name column only where some contact has a name.
      size_t width = 0;
      for (const ContactActivity& c : contacts)
        width = std::max(width, Width(c.name));
      // Leaves room for the heading "name" when all names are shorter. A width of 0 is left alone,
      // as it tells NameCell to drop the column.
      if (width > 0) width = std::max<size_t>(width, 4);
      *out << "contact      " << NameCell("name", width)
           << "month         in      out       bytes  first       "
              "         last\n";
      for (const ContactActivity& c : contacts) {
        const std::string name = NameCell(c.name, width);
        ForEachMonth(c.tally, [&](const std::string& month, const Tally& t) {
          TextRow(out, c.file, name, month, t);
        });
        TextRow(out, c.file, name, "all", c.tally.all);
      }
      // The account's row gets a blank name cell of the same width, to keep its figures under
      // their headings.
      TextRow(out, "all", NameCell("", width), "all", all);
      break;
    }
    // Writes the month rows alone, without totals, so a contact that has no messages leaves no
    // row.
    case StatsFormat::kCsv: {
      bool named = false;
      // One named contact is enough to add the column for all rows; the header and the rows must
      // both follow this flag to have the same number of fields.
      for (const ContactActivity& c : contacts) named = named || !c.name.empty();
      *out << (named ? "contact,name,month" : "contact,month")
           << ",in,out,bytes,first,last\n";
      for (const ContactActivity& c : contacts) {
        // The comma belongs to the prefix, so without the column nothing is left between file and
        // month, while an unnamed contact in a named table still gets its empty field.
        const std::string name = named ? CsvField(c.name) + ',' : "";
        ForEachMonth(c.tally, [&](const std::string& month, const Tally& t) {
          *out << c.file << ',' << name << month << ',' << t.in << ',' << t.out << ','
               << t.bytes << ',' << TimeOrEmpty(t, t.first) << ','
               << TimeOrEmpty(t, t.last) << '\n';
        });
      }
      break;
    }
    case StatsFormat::kJson: {
      Json j;
      Json list = Json::array();
      for (const ContactActivity& c : contacts) {
        Json one;
        one["contact"] = c.contact;
        one["file"] = c.file;
        // An unnamed contact has no "name" key at all, rather than an empty string.
        if (!c.name.empty()) one["name"] = c.name;
        AddTally(c.tally.all, &one);
        Json months = Json::array();
        ForEachMonth(c.tally, [&](const std::string& key, const Tally& t) {
          Json month;
          month["month"] = key;
          AddTally(t, &month);
          months.push_back(month);
        });
        one["months"] = months;
        list.push_back(one);
      }
      j["contacts"] = list;
      Json total;
      AddTally(all, &total);
      j["total"] = total;
      *out << j.dump(2) << '\n';
      break;
    }
  }
}

}  // namespace tovalmere
