// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/index_page.h"

#include <algorithm>

#include "account/contact_names.h"
#include "export/html/contact_pages.h"
#include "export/html/html_text.h"
#include "export/html/page_frame.h"

namespace tovalmere {

namespace {

std::string Problems(const ContactSummary& s) {
  std::string p;
  auto add = [&p](const std::string& what) {
    p += (p.empty() ? "" : ", ") + what;
  };
  if (s.is_protected) add("protected, not read");
  const ContactTally& t = s.tally;
  if (t.damaged_stretches > 0)
    add(std::to_string(t.damaged_bytes) + " bytes damaged");
  if (t.cut_short) add("cut short");
  if (t.order_breaks > 0) add("out of order");
  return p;
}

}  // namespace

std::string IndexPage(const std::vector<ContactSummary>& contacts,
                      const std::string& account) {
  int64_t messages = 0;
  MonthTallies all;
  for (const ContactSummary& c : contacts) {
    messages += c.tally.messages();
    for (const auto& m : c.tally.months) all[m.first].Merge(m.second);
  }
  std::string out;
  PageFrame frame;
  frame.title = account;
  frame.placeholder = "Search all contacts";
  BeginPage(frame, &out);
  out += "<p class=\"facts\">" + std::to_string(contacts.size()) +
         (contacts.size() == 1 ? " contact, " : " contacts, ") +
         std::to_string(messages) + (messages == 1 ? " message" : " messages");
  if (!all.empty()) {
    const int from = YearOf(all.begin()->first),
              to = YearOf(all.rbegin()->first);
    out += from == to
               ? " in " + std::to_string(from)
               : ", " + std::to_string(from) + " to " + std::to_string(to);
  }
  out += ".</p>\n";
  const int32_t first = all.empty() ? 0 : all.begin()->first;
  const int32_t last = all.empty() ? 0 : all.rbegin()->first;
  if (!all.empty()) {
    out += "<div class=\"chart\" aria-label=\"messages per month\">" +
           ActivitySvg(all, first, last, true) + "</div>\n";
  }
  out +=
      "<table class=\"contacts\">\n<thead><tr><th>Contact</th><th>Messages</th>"
      "<th>In / out</th><th>First</th><th>Last</th><th>Per "
      "month</th><th>Notes</th>"
      "</tr></thead>\n<tbody>\n";
  for (const ContactSummary& c : contacts) {
    const Tally& t = c.tally.all;
    out += "<tr><td><a href=\"" + Html(c.overview) + "\">" +
           Html(c.contact.name.empty()
                    ? c.contact.file
                    : c.contact.name + " (" + c.contact.file + ")") +
           "</a></td><td class=\"n\">" +
           std::to_string(t.messages()) + "</td><td class=\"n\">" +
           std::to_string(t.in) + " / " + std::to_string(t.out) +
           "</td><td>" + (t.dated ? DayText(t.first) : "") + "</td><td>" +
           (t.dated ? DayText(t.last) : "") + "</td><td class=\"spark\">" +
           ActivitySvg(c.tally.months, first, last, false) +
           "</td><td class=\"problem\">" + Html(Problems(c)) + "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
  EndPage("Exported by tovalmere.", &out);
  return out;
}

std::string SearchManifest(const std::vector<ContactSummary>& contacts,
                           const std::vector<int>& parts,
                           const ContactNames* names) {
  std::string out = "Tovalmere.manifest({\"parts\":[";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendNumber(parts[i], &out);
  }
  out += "],\n\"contacts\":[";
  for (size_t i = 0; i < contacts.size(); ++i) {
    const ContactSummary& c = contacts[i];
    out += i == 0 ? "\n" : ",\n";
    out += "{\"name\":";
    AppendJsString(c.contact.file, &out);
    out += ",\"pages\":[";
    for (size_t k = 0; k < c.pages.size(); ++k) {
      const ContactSummary::Page& p = c.pages[k];
      if (k > 0) out.push_back(',');
      out += "{\"key\":";
      AppendJsString(p.key, &out);
      out += ",\"label\":";
      AppendJsString(p.label, &out);
      out += ",\"file\":";
      AppendJsString(p.file, &out);
      out += ",\"search\":";
      AppendJsString(p.search, &out);
      out.push_back('}');
    }
    out += "]}";
  }
  out += "],\n\"names\":{";
  if (names != nullptr) {
    bool first = true;
    for (const auto& n : names->all()) {
      if (!first) out.push_back(',');
      first = false;
      // Keyed as the search data writes a sender: the signed number.
      AppendJsString(std::to_string(static_cast<int32_t>(n.first)), &out);
      out.push_back(':');
      AppendJsString(n.second, &out);
    }
  }
  out += "}});\n";
  return out;
}

}  // namespace tovalmere
