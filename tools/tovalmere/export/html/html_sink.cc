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

// A contact's pages, made but not written yet.
struct Rendered {
  ContactSummary summary;
  std::vector<std::pair<std::string, std::string>> files;  // path, bytes
};

Rendered Render(ContactHistory history, const Utf8Table& utf8,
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
  // the file (worked out here, with the pages).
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

}  // namespace

// A contact's pieces, their texts still in the code page, and then its
// pages.
class HtmlSink::Maker final : public ContactMaker {
 public:
  explicit Maker(const HtmlExportOptions* options) : options_(options) {}

  Status Begin(const ExportContact& contact) override {
    if (!utf8_.Load(contact.codepage)) {
      return Status::Invalid("code page " + std::to_string(contact.codepage),
                             "not supported");
    }
    history_.summary.contact = contact;
    history_.names = options_->names.get();
    // Made once rather than grown: the texts take about what the file does
    // (its 37-byte fixed parts leave room for UTF-8's longer letters), and
    // the pieces are fewer than one per 128 bytes unless texts are short.
    if (contact.bytes > 0 && contact.bytes < (int64_t{1} << 31)) {
      history_.texts.reserve(static_cast<size_t>(contact.bytes));
      history_.items.reserve(static_cast<size_t>(contact.bytes) / 128);
    }
    return Status::OK();
  }

  void Piece(const WalkPiece& m) override {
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
      it.text_begin = history_.texts.size();
      it.text_size = static_cast<uint32_t>(m.text.size());
      history_.texts += m.text;
    }
    history_.items.push_back(it);
  }

  // made gets the files' bytes one after the other; files() says which.
  void End(const ContactTally& tally, std::string* made) override {
    const std::string file = history_.summary.contact.path;
    history_.summary.tally = tally;
    ended_ = true;
    try {
      Rendered r = Render(std::move(history_), utf8_, *options_);
      history_ = ContactHistory();
      for (auto& f : r.files) {
        files_.emplace_back(std::move(f.first), f.second.size());
        made->append(f.second);
        std::string().swap(f.second);
      }
      summary_ = std::move(r.summary);
    } catch (const std::bad_alloc&) {
      status_ = Status::IOError(file, "out of memory");
    } catch (const std::exception& e) {
      status_ = Status::IOError(file, e.what());
    }
  }

  void MarkProtected() { history_.summary.is_protected = true; }
  bool ended() const { return ended_; }
  const Status& status() const { return status_; }  // of End
  // path, bytes: in the order of their bytes in what End made.
  const std::vector<std::pair<std::string, size_t>>& files() const {
    return files_;
  }
  ContactSummary* summary() { return &summary_; }

 private:
  const HtmlExportOptions* options_;
  Utf8Table utf8_;
  ContactHistory history_;
  bool ended_ = false;
  Status status_;
  std::vector<std::pair<std::string, size_t>> files_;
  ContactSummary summary_;
};

HtmlSink::HtmlSink(FileSystem* fs, const std::string& out,
                   const HtmlExportOptions& options)
    : folder_(fs, out, "html"), options_(options) {}

HtmlSink::~HtmlSink() = default;

Status HtmlSink::Open() {
  Status s = folder_.Open();
  if (s.ok()) s = folder_.MakeFolder("assets");
  if (s.ok()) s = folder_.MakeFolder("contacts");
  if (s.ok()) s = folder_.MakeFolder("search");
  if (s.ok()) s = folder_.WriteFile("assets/tovalmere.css", HtmlStyleSheet());
  if (s.ok()) s = folder_.WriteFile("assets/tovalmere.js", HtmlScript());
  if (!s.ok()) folder_.Abandon();
  return s;
}

std::unique_ptr<ContactMaker> HtmlSink::NewMaker() const {
  return std::unique_ptr<ContactMaker>(new Maker(&options_));
}

Status HtmlSink::BeginContact(const ExportContact& contact) {
  std::unique_ptr<Maker> maker(new Maker(&options_));
  Status s = maker->Begin(contact);
  if (!s.ok()) return s;
  return Made(std::move(maker), std::string());
}

Status HtmlSink::Made(std::unique_ptr<ContactMaker> maker, std::string made) {
  current_.reset(static_cast<Maker*>(maker.release()));  // one of NewMaker's
  made_ = std::move(made);
  in_contact_ = true;
  return Status::OK();
}

Status HtmlSink::Message(const WalkPiece& m) {
  current_->Piece(m);
  return Status::OK();
}

Status HtmlSink::EndContact(const Status& read, const ContactTally& tally) {
  if (!in_contact_)
    return Status::Invalid("html export", "EndContact without BeginContact");
  in_contact_ = false;
  std::unique_ptr<Maker> maker = std::move(current_);
  std::string made = std::move(made_);
  made_.clear();
  if (!read.ok()) return Status::OK();  // read only part-way: left out
  if (!maker->ended()) maker->End(tally, &made);
  Status s = maker->status();
  size_t at = 0;
  for (const auto& f : maker->files()) {
    if (!s.ok()) break;
    s = folder_.WriteFile(f.first, made.substr(at, f.second));
    at += f.second;
  }
  if (s.ok()) contacts_.push_back(std::move(*maker->summary()));
  return s;
}

// Listed like any other contact, with no pages of messages.
Status HtmlSink::ProtectedContact(const ExportContact& contact) {
  Status s = BeginContact(contact);
  if (!s.ok()) return s;
  current_->MarkProtected();
  return EndContact(Status::OK(), ContactTally());
}

Status HtmlSink::Finish(const Status& outcome) {
  if (!outcome.ok()) {
    folder_.Abandon();
    return Status::OK();
  }
  if (in_contact_)
    return Status::Invalid("html export", "Finish inside a contact");
  Status s =
      folder_.WriteFile("index.html", IndexPage(contacts_, options_.title));
  if (s.ok())
    s = folder_.WriteFile("search/manifest.js", SearchManifest(contacts_));
  if (s.ok()) s = folder_.Commit();
  if (!s.ok()) folder_.Abandon();
  return s;
}

}  // namespace tovalmere
