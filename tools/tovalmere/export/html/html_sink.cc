// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/html_sink.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "export/html/contact_pages.h"
#include "export/html/html_assets.h"
#include "export/html/index_page.h"
#include "export/html/search_index.h"
#include "text/ole_date.h"

namespace tovalmere {

namespace {

using Type = WalkPiece::Kind;

bool IsDate(double time) {
  OleDateParts p;
  return SplitOleDate(time, &p);
}

}  // namespace

HtmlSink::HtmlSink(FileSystem* fs, const std::string& out,
                   const HtmlExportOptions& options)
    : folder_fs_(fs), folder_(fs, out, "html"), options_(options) {}

Status HtmlSink::Open() {
  // Pages are written from the background's threads only where the file
  // system bears calls from several at once.
  const unsigned threads = folder_fs_->ThreadSafe() ? Background::Width() : 0;
  background_ = std::make_unique<Background>(threads, threads);
  Status s = folder_.Open();
  if (s.ok()) s = folder_.MakeFolder("assets");
  if (s.ok()) s = folder_.MakeFolder("contacts");
  if (s.ok()) s = folder_.MakeFolder("search");
  if (s.ok()) s = folder_.WriteFile("assets/tovalmere.css", HtmlStyleSheet());
  if (s.ok()) s = folder_.WriteFile("assets/tovalmere.js", HtmlScript());
  if (!s.ok()) folder_.Abandon();
  return s;
}

Status HtmlSink::BeginContact(const ExportContact& contact) {
  if (utf8_ == nullptr || utf8_codepage_ != contact.codepage) {
    auto table = std::make_shared<Utf8Table>();
    if (!table->Load(contact.codepage)) {
      return Status::Invalid("code page " + std::to_string(contact.codepage),
                             "not supported");
    }
    utf8_ = std::move(table);
    utf8_codepage_ = contact.codepage;
  }
  current_.Clear();
  current_.summary.contact = contact;
  // Made once rather than grown: the texts take about what the file does
  // (its 37-byte fixed parts leave room for UTF-8's longer letters), and
  // the pieces are fewer than one per 128 bytes unless texts are short.
  if (contact.bytes > 0 && contact.bytes < (int64_t{1} << 31)) {
    current_.texts.reserve(static_cast<size_t>(contact.bytes));
    current_.items.reserve(static_cast<size_t>(contact.bytes) / 128);
  }
  in_contact_ = true;
  return Status::OK();
}

Status HtmlSink::Message(const WalkPiece& m) {
  HistoryItem it;
  it.type = m.kind;
  it.has_event = m.has_event;
  it.offset = m.offset;
  it.length = m.length;
  if (m.has_event) {
    it.key = m.order_time;  // Render makes it the key
    it.incoming = m.incoming;
    it.untimed = m.untimed;
    it.sender = m.sender;
    it.text_length = m.text_length;
    it.text_begin = current_.texts.size();
    it.text_size = static_cast<uint32_t>(m.text.size());
    current_.texts += m.text;
  }
  current_.items.push_back(it);
  return Status::OK();
}

Status HtmlSink::EndContact(const Status& read, const ContactTally& tally) {
  if (!in_contact_)
    return Status::Invalid("html export", "EndContact without BeginContact");
  in_contact_ = false;
  if (!read.ok()) {  // read only part-way: left out
    current_.Clear();
    return Status::OK();
  }
  // Once a contact has failed, the export stops; the walk is told at the
  // next contact.
  if (failed_) return WaitForContacts();
  current_.summary.tally = tally;
  written_.emplace_back();
  Written* written = &written_.back();  // a deque's elements stay put
  background_->Add(
      [this, history = std::make_shared<ContactHistory>(std::move(current_)),
       utf8 = utf8_, written] { Write(std::move(*history), *utf8, written); });
  current_.Clear();
  return Status::OK();
}

void HtmlSink::Write(ContactHistory history, const Utf8Table& utf8,
                     Written* written) {
  if (failed_) return;  // the export stops; nothing more is needed
  const std::string file = history.summary.contact.path;
  // Nothing may escape a thread of the background (it would end the tool):
  // a failure of memory fails the export like any other.
  try {
    Rendered r = Render(std::move(history), utf8, options_);
    for (const auto& f : r.files) {
      written->status = folder_.WriteFile(f.first, f.second);
      if (!written->status.ok()) break;
    }
    if (written->status.ok()) written->summary = std::move(r.summary);
  } catch (const std::bad_alloc&) {
    written->status = Status::IOError(file, "out of memory");
  } catch (const std::exception& e) {
    written->status = Status::IOError(file, e.what());
  }
  if (!written->status.ok()) failed_ = true;
}

Status HtmlSink::WaitForContacts() {
  if (background_ != nullptr) background_->Wait();
  for (const Written& w : written_) {
    if (!w.status.ok()) return w.status;
  }
  return Status::OK();
}

HtmlSink::Rendered HtmlSink::Render(ContactHistory history,
                                    const Utf8Table& utf8,
                                    const HtmlExportOptions& options) {
  ContactHistory& h = history;
  std::vector<HistoryItem>& items = h.items;
  // The texts into UTF-8, still in file order.
  {
    std::string texts;
    texts.reserve(h.texts.size() + h.texts.size() / 4 + 16);
    for (HistoryItem& it : items) {
      if (!it.has_event) continue;
      const uint64_t begin = texts.size();
      utf8.Append(h.texts.data() + it.text_begin, it.text_size, &texts);
      it.text_begin = begin;
      it.text_size = static_cast<uint32_t>(texts.size() - begin);
    }
    h.texts.swap(texts);
  }
  // Pieces without a date of their own stay behind the one before them in
  // the file (worked out here, off the reading thread).
  double last_key = -std::numeric_limits<double>::infinity();
  for (HistoryItem& it : items) {
    it.dated = it.has_event && IsDate(it.key);
    if (!it.dated) it.key = last_key;
    last_key = it.key;
  }
  std::stable_sort(
      items.begin(), items.end(),
      [](const HistoryItem& a, const HistoryItem& b) { return a.key < b.key; });
  ContactSummary& s = h.summary;
  // Each piece shows under the month of the dated piece it follows.
  MonthKey month = -1;
  for (HistoryItem& it : items) {
    if (it.has_event && it.dated) MonthOfTime(it.key, &month);
    it.month = month;
  }
  std::vector<int32_t> months(h.items.size());
  for (size_t i = 0; i < months.size(); ++i) months[i] = h.items[i].month;
  const std::vector<PlannedPage> plan =
      PlanPages(months, options.page_messages);
  const std::string& name = s.contact.file;
  const bool single = plan.size() == 1;
  for (const PlannedPage& p : plan) {
    ContactSummary::Page page;
    page.key = name + "-" + p.key;
    page.label = p.label;
    page.year = p.year;
    page.file = single ? "contacts/" + name + ".html"
                       : "contacts/" + name + "-" + p.key + ".html";
    page.search = "search/" + page.key + ".js";
    for (size_t i = p.begin; i < p.end; ++i) {
      if (h.items[i].type == Type::kEvent) ++page.messages;
    }
    s.pages.push_back(page);
  }
  s.overview = "contacts/" + name + ".html";
  Rendered r;
  for (size_t i = 0; i < plan.size(); ++i) {
    PageSearchIndex index;
    r.files.emplace_back(s.pages[i].file,
                         ContactPage(h, i, plan[i], options.title, &index));
    r.files.emplace_back(s.pages[i].search, index.ToScript(s.pages[i].key));
  }
  if (!single)
    r.files.emplace_back(s.overview, ContactOverview(h, options.title));
  r.summary = std::move(s);
  return r;
}

// Listed like any other contact, with no pages of messages.
Status HtmlSink::ProtectedContact(const ExportContact& contact) {
  Status s = BeginContact(contact);
  if (!s.ok()) return s;
  current_.summary.is_protected = true;
  return EndContact(Status::OK(), ContactTally());
}

Status HtmlSink::Finish(const Status& outcome) {
  Status s = WaitForContacts();
  if (!outcome.ok() || !s.ok()) {
    folder_.Abandon();
    return outcome.ok() ? s : Status::OK();
  }
  if (in_contact_)
    return Status::Invalid("html export", "Finish inside a contact");
  std::vector<ContactSummary> contacts;
  contacts.reserve(written_.size());
  for (Written& w : written_) contacts.push_back(std::move(w.summary));
  written_.clear();
  s = folder_.WriteFile("index.html", IndexPage(contacts, options_.title));
  if (s.ok())
    s = folder_.WriteFile("search/manifest.js", SearchManifest(contacts));
  if (s.ok()) s = folder_.Commit();
  if (!s.ok()) folder_.Abandon();
  return s;
}

}  // namespace tovalmere
