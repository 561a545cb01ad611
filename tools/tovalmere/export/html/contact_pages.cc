// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/contact_pages.h"

#include <cstdio>
#include <cstdlib>

#include "export/html/html_text.h"
#include "export/html/page_frame.h"
#include "text/ole_date.h"

namespace tovalmere {

namespace {

using Type = WalkPiece::Kind;

const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                           "Thursday", "Friday", "Saturday"};

// Gives an index into kWeekdays. January and February count as part of the year before, so that a
// leap day falls at the end of the counted year; t holds each month's shift. For 2007-01-01, y
// becomes 2006 and 2006 + 501 - 20 + 5 + 0 + 1 = 2493, which leaves 1 modulo 7: Monday. m must be
// 1 to 12, as it indexes t.
int Weekday(int y, int m, int d) {  // 0 = Sunday (Sakamoto)
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) --y;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Zero takes the plural form: "0 messages", "1 message", "2 messages".
std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Returns plain text, not HTML; both callers pass it through Html before it goes into a page.
std::string Facts(const ContactSummary& s) {
  const ContactTally& t = s.tally;
  std::string f = Count(t.messages(), "message", "messages") + " (" +
                  std::to_string(t.all.in) + " in, " +
                  std::to_string(t.all.out) + " out)";
  if (t.all.dated)
    f += ", " + DayText(t.all.first) + " to " + DayText(t.all.last);
  if (t.owner_known) f += "; owner " + std::to_string(t.owner);
  return f;
}

// Each problem is tested on its own, so a contact can show several of these paragraphs or none.
// The texts are fixed words and numbers, so nothing here needs escaping.
void AppendProblems(const ContactSummary& s, std::string* out) {
  if (s.is_protected) {
    *out +=
        "<p class=\"x\">This history is protected: its content cannot be "
        "read.</p>\n";
  }
  const ContactTally& t = s.tally;
  if (t.damaged_stretches > 0) {
    *out += "<p class=\"x\">" +
            Count(t.damaged_bytes, "damaged byte", "damaged bytes") + " in " +
            Count(t.damaged_stretches, "stretch", "stretches") +
            " held no message; they are marked where they lie.</p>\n";
  }
  if (t.cut_short) {
    *out +=
        "<p class=\"x\">The file ends in a message cut short; it is marked at "
        "the end.</p>\n";
  }
  if (t.order_breaks > 0) {
    *out += "<p class=\"x\">" +
            Count(t.order_breaks, "message was", "messages were") +
            " out of time order in the file; shown here in time order.</p>\n";
  }
}

// The frame shared by period pages and the overview; the overview passes an empty page key. The
// root is "../" because these pages lie one folder below index.html. The crumb is ready HTML, so
// the account name is escaped here.
PageFrame FrameFor(const ContactHistory& h, const std::string& account,
                   const std::string& page) {
  PageFrame f;
  f.root = "../";
  const ExportContact& c = h.summary.contact;
  f.title = c.name.empty() ? "Contact " + c.file : c.name + " (" + c.file + ")";
  f.crumb_html = "<a href=\"../index.html\">" + Html(account) + "</a>";
  f.contact = h.summary.contact.file;
  f.page = page;
  f.placeholder = "Search this contact";
  return f;
}

// Links to every period, a line per year.
void AppendPeriods(const ContactSummary& s, size_t current, std::string* out) {
  *out += "<div class=\"periods\">\n";
  int year = -1;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    const ContactSummary::Page& p = s.pages[i];
    // A change of year closes the line before and starts a new one. This relies on pages of the
    // same year being neighbours, and on at least one page, since the two closing tags at the end
    // close the last line and the whole block. A page without a year (0) is headed by its label.
    if (i == 0 || p.year != year) {
      if (i > 0) *out += "</div>\n";
      *out += "<div><b>" +
              (p.year > 0 ? std::to_string(p.year) : Html(p.label)) + "</b> ";
      year = p.year;
    }
    // Within a year, the month (and part) is enough.
    std::string text = p.label;
    // The year already heads the line, so "2006-12" becomes "Dec", and whatever follows the
    // seventh character is kept. A label shorter than that, such as "2006", or one with a month
    // outside 1 to 12, stays whole.
    if (p.year > 0 && text.size() >= 7 &&
        text.compare(0, 4, std::to_string(p.year)) == 0) {
      static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
      const int m = std::atoi(text.substr(5, 2).c_str());
      if (m >= 1 && m <= 12) text = kMonths[m - 1] + text.substr(7);
    }
    if (i == current) {
      *out += "<span class=\"here\">" + Html(text) + "</span>";
    } else {
      *out += "<a href=\"" + Html(p.file.substr(p.file.rfind('/') + 1)) +
              "\">" + Html(text) + "</a>";
    }
    *out += "<span class=\"count\">" + std::to_string(p.messages) + "</span> ";
  }
  *out += "</div>\n</div>\n";
}

void AppendNav(const ContactSummary& s, size_t page, std::string* out) {
  // The pages of a contact link to each other by bare file name, so the folder is cut off. Without
  // a slash, rfind gives npos, npos + 1 wraps to 0, and the whole name is kept.
  auto name = [&s](size_t i) {
    return Html(s.pages[i].file.substr(s.pages[i].file.rfind('/') + 1));
  };
  *out += "<nav class=\"pages\">";
  if (page > 0) {
    *out += "<a rel=\"prev\" href=\"" + name(page - 1) + "\">&larr; " +
            Html(s.pages[page - 1].label) + "</a>";
  }
  *out += "<span class=\"here\">" + Html(s.pages[page].label) + "</span>";
  // Written as page + 1 < size rather than page < size - 1, which would wrap around for an empty
  // list.
  if (page + 1 < s.pages.size()) {
    *out += "<a rel=\"next\" href=\"" + name(page + 1) + "\">" +
            Html(s.pages[page + 1].label) + " &rarr;</a>";
  }
  *out += "<span class=\"sep\"></span><a href=\"" +
          Html(s.overview.substr(s.overview.rfind('/') + 1)) +
          "\">all periods</a></nav>\n";
}

void AppendTime(const OleDateParts& p, std::string* out) {
  AppendTwoDigits(p.hour, out);
  out->push_back(':');
  AppendTwoDigits(p.minute, out);
}

// Writes one message. The id "m" plus number is the same number ContactPage gives the search
// index, so the two must stay in step. A null when means that no time can be shown. Sender names
// and message text come from outside and go through AppendHtml.
void AppendMessage(const ContactHistory& h, const HistoryItem& it,
                   uint32_t number, bool show_sender, const OleDateParts* when,
                   std::string* out) {
  *out += "<div class=\"m ";
  *out += it.incoming ? 'i' : 'o';
  if (it.untimed) *out += " u";
  if (it.type == Type::kCutShort) *out += " c";
  *out += "\" id=\"m";
  AppendNumber(number, out);
  *out += "\"><span class=\"h\">";
  if (show_sender) {
    const std::string name =
        h.names != nullptr ? h.names->NameOf(it.sender) : std::string();
    // With no name known, the number stands in its place; otherwise the number is kept as the
    // name's tooltip.
    if (name.empty()) {
      *out += "<span class=\"w\">";
      AppendNumber(it.sender, out);
    } else {
      *out += "<span class=\"w\" title=\"";
      AppendNumber(it.sender, out);
      *out += "\">";
      AppendHtml(name, out);
    }
    *out += "</span>";
  }
  *out += "<span class=\"t\"";
  if (it.untimed)
    *out += " title=\"no time stored; placed between its neighbours\"";
  *out += ">";
  if (when != nullptr) {
    AppendTime(*when, out);
  } else {
    *out += "no date";
  }
  *out += "</span></span>";
  const std::string_view text = h.TextOf(it);
  if (text.empty()) {
    *out += "<p class=\"e\">(empty)</p>";
  } else {
    *out += "<p>";
    AppendHtml(text, out);
    *out += "</p>";
  }
  *out += "</div>\n";
}

// The id starts with "x", not "m", because a message cut short gets both a marker and a message
// with the same number, and ids on a page must differ.
void AppendMarker(const HistoryItem& it, uint32_t number, std::string* out) {
  *out += "<div class=\"x\" id=\"x" + std::to_string(number) + "\">";
  // Three cases: a damaged stretch, a cut-short message whose head could be read, and a tail too
  // short for a head. In the second, the full size is the 37-byte head plus the stored text
  // length, so a text of 100 bytes gives "of its 137 bytes"; the sum is made in 64 bits so that a
  // large length cannot overflow.
  if (it.type == Type::kDamaged) {
    *out += Count(it.length, "damaged byte", "damaged bytes") + " at offset " +
            std::to_string(it.offset) +
            " of the file: no message could be read there.";
  } else if (it.has_event) {
    *out += "The file ends in a message cut short at offset " +
            std::to_string(it.offset) + ": " + std::to_string(it.length) +
            " of its " + std::to_string(37 + int64_t{it.text_length}) +
            " bytes are there; what they hold "
            "follows.";
  } else {
    *out += "The file ends in a record cut short at offset " +
            std::to_string(it.offset) + ": " +
            Count(it.length, "byte", "bytes") +
            " of its 37-byte head, no message.";
  }
  *out += "</div>\n";
}

}  // namespace

std::string DayText(double time) {
  OleDateParts p;
  if (!SplitOleDate(time, &p)) return std::string();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
  return buf;
}

// Walks the planned items once, writing the HTML and filling the search index side by side.
// Summary.pages must already be complete, since its size decides between the single and the period
// layout and its labels feed the links.
std::string ContactPage(const ContactHistory& h, size_t page,
                        const PlannedPage& planned, const std::string& account,
                        PageSearchIndex* index) {
  const ContactSummary& s = h.summary;
  const bool single = s.pages.size() == 1;
  std::string out;
  // An estimate to spare reallocations: an even share of the texts plus 128 bytes of markup an
  // item. A page that needs more still grows.
  out.reserve(h.texts.size() / (single ? 1 : s.pages.size()) +
              128 * (planned.end - planned.begin));
  PageFrame frame = FrameFor(h, account, s.pages[page].key);
  if (!single) frame.title += ", " + s.pages[page].label;
  BeginPage(frame, &out);
  out += "<p class=\"facts\">" + Html(Facts(s)) + "</p>\n";
  if (single) {
    // On a period page the problems are left out, as ContactOverview shows them for the whole
    // contact.
    AppendProblems(s, &out);
  } else {
    AppendNav(s, page, &out);
  }
  if (planned.begin == planned.end)
    out += "<p class=\"facts\">No messages.</p>\n";

  bool open = false;
  std::string day;  // of the open section
  // Zeros match no real date, so the first dated item opens a day section, even when a "no date"
  // section is open.
  int day_year = 0, day_month = 0, day_day = 0;
  bool last_incoming = false, any = false;
  for (size_t i = planned.begin; i < planned.end; ++i) {
    const HistoryItem& it = h.items[i];
    // The place in the whole history, not on this page, so numbers do not start again from page to
    // page.
    const uint32_t number = static_cast<uint32_t>(i);
    OleDateParts when;
    // Uses key, the time the item is ordered by, so an untimed message falls under the day it was
    // placed in.
    const bool dated = it.has_event && it.dated && SplitOleDate(it.key, &when);
    if (dated) {
      if (!open || when.year != day_year || when.month != day_month ||
          when.day != day_day) {
        if (open) out += "</section>\n";
        day_year = when.year, day_month = when.month, day_day = when.day;
        day = DayText(it.key);
        out += "<section class=\"day\"><h2>" + day + ", " +
               kWeekdays[Weekday(when.year, when.month, when.day)] + "</h2>\n";
        open = true;
        // Makes the first message of each section show its sender; after that the sender is shown
        // when the direction changes.
        any = false;
        index->AddDay(number, day);
      }
    } else if (!open) {
      out += "<section class=\"day\"><h2>no date</h2>\n";
      open = true;
      any = false;
    }
    // A cut-short message gets its marker first, then the part of its text that is there. Markers
    // leave any and last_incoming alone, so a damaged stretch between two incoming messages does
    // not repeat the sender.
    if (it.type == Type::kEvent ||
        (it.type == Type::kCutShort && it.has_event)) {
      if (it.type == Type::kCutShort) AppendMarker(it, number, &out);
      AppendMessage(h, it, number, !any || it.incoming != last_incoming,
                    dated ? &when : nullptr, &out);
      // Stays empty for an undated message, and the index gets it that way.
      std::string time;
      if (dated) AppendTime(when, &time);
      index->AddMessage(number, it.incoming, it.untimed, it.sender, time,
                        h.TextOf(it));
      last_incoming = it.incoming;
      any = true;
    } else {
      AppendMarker(it, number, &out);
    }
  }
  if (open) out += "</section>\n";
  if (!single) AppendNav(s, page, &out);
  EndPage("Exported by tovalmere from the history file " + s.contact.file + ".",
          &out);
  return out;
}

std::string ContactOverview(const ContactHistory& h,
                            const std::string& account) {
  const ContactSummary& s = h.summary;
  std::string out;
  BeginPage(FrameFor(h, account, std::string()), &out);
  out += "<p class=\"facts\">" + Html(Facts(s)) + "</p>\n";
  AppendProblems(s, &out);
  const MonthTallies& months = s.tally.months;
  // Without months there is no first or last key to take, so the chart is left out.
  if (!months.empty()) {
    out += "<div class=\"chart\">" +
           ActivitySvg(months, months.begin()->first, months.rbegin()->first,
                       true) +
           "</div>\n";
  }
  // An index past the last page matches none of them, so every period becomes a link.
  AppendPeriods(s, s.pages.size(), &out);
  EndPage("Exported by tovalmere from the history file " + s.contact.file + ".",
          &out);
  return out;
}

}  // namespace tovalmere
