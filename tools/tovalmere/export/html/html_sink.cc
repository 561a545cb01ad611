// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/html_sink.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "export/html/contact_pages.h"
#include "export/html/html_assets.h"
#include "export/html/index_page.h"
#include "export/html/search_index.h"
#include "text/ole_date.h"

namespace tovalmere {

namespace {

using Type = WalkPiece::Kind;

// Raise it whenever the pages made of a history change, so that an export
// again makes every contact's pages anew rather than carry old ones over.
constexpr char kPagesVersion[] = "2";

std::string Fingerprint(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return std::to_string(h) + "/" + std::to_string(bytes.size());
}

// Fails, holding what it read, for a file longer than most bytes.
Status ReadWholeFile(FileSystem* fs, const std::string& path,
                     std::string* text, uint64_t most = UINT64_MAX) {
  std::unique_ptr<RawFile> file;
  Status s = fs->OpenExisting(path, Access::kRead, Share::kRead, &file);
  if (!s.ok()) return s;
  text->clear();
  char buf[1 << 16];
  size_t got = 0;
  do {
    s = file->Read(buf, sizeof buf, &got);
    if (s.ok()) text->append(buf, got);
    if (s.ok() && text->size() > most)
      s = Status::Invalid(path, "longer than expected");
  } while (s.ok() && got > 0);
  Status c = file->Close();
  return s.ok() ? c : s;
}

// The earlier export's manifest; empty when it has none, or one too large
// to be one.
std::string ReadManifest(FileSystem* fs, const std::string& path) {
  std::string text;
  if (!ReadWholeFile(fs, path, &text, uint64_t{256} << 20).ok())
    return std::string();
  return text;
}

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
  ContactWords words;
  for (size_t i = 0; i < plan.size(); ++i) {
    words.AddPage(s.pages[i].key);
    PageSearchIndex index(&words);
    r.files.emplace_back(s.pages[i].file,
                         ContactPage(h, i, plan[i], options.title, &index));
    r.files.emplace_back(s.pages[i].search, index.ToScript(s.pages[i].key));
  }
  r.files.emplace_back(ContactWordsFile(name), words.ToText());
  if (!single)
    r.files.emplace_back(s.overview, ContactOverview(h, options.title));
  r.summary = std::move(s);
  return r;
}

}  // namespace

std::string ContactWordsFile(const std::string& contact) {
  return "search/" + contact + ".words";
}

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
    contact_ = contact;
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
  const ExportContact& contact() const { return contact_; }  // as begun
  bool ended() const { return ended_; }
  const Status& status() const { return status_; }  // of End
  // path, bytes: in the order of their bytes in what End made.
  const std::vector<std::pair<std::string, size_t>>& files() const {
    return files_;
  }
  ContactSummary* summary() { return &summary_; }

 private:
  const HtmlExportOptions* options_;
  ExportContact contact_;
  Utf8Table utf8_;
  ContactHistory history_;
  bool ended_ = false;
  Status status_;
  std::vector<std::pair<std::string, size_t>> files_;
  ContactSummary summary_;
};

HtmlSink::HtmlSink(FileSystem* fs, const std::string& out,
                   const HtmlExportOptions& options)
    : fs_(fs), folder_(fs, out, "html"), options_(options) {}

HtmlSink::~HtmlSink() = default;

Status HtmlSink::Open() {
  Status s = folder_.Open();
  if (s.ok()) s = folder_.MakeFolder("assets");
  if (s.ok()) s = folder_.MakeFolder("contacts");
  if (s.ok()) s = folder_.MakeFolder("search");
  if (s.ok()) s = folder_.MakeFolder("search/words");
  if (s.ok()) s = folder_.WriteFileUnlessSame("assets/tovalmere.css", HtmlStyleSheet());
  if (s.ok()) s = folder_.WriteFileUnlessSame("assets/tovalmere.js", HtmlScript());
  if (!s.ok()) {
    folder_.Abandon();
    return s;
  }
  // The page's script and style sheet go with every page, so a change of
  // them is a change of the pages.
  pages_made_with_ = std::string(kPagesVersion) + " " + options_.tool_version +
                     " " + Fingerprint(HtmlScript()) + " " +
                     Fingerprint(HtmlStyleSheet());
  std::vector<ContactRecord> records;
  ParseManifest(ReadManifest(fs_, folder_.final_folder() + kManifestName),
                &records);
  for (ContactRecord& r : records) {
    const std::string file = r.summary.contact.file;
    earlier_[file] = std::move(r);
  }
  return s;
}

std::string HtmlSink::MadeWith(const ExportContact& c) const {
  std::string with = pages_made_with_;
  for (const std::string& part :
       {options_.title, std::to_string(options_.page_messages),
        std::to_string(options_.state), std::to_string(c.codepage), c.name,
        std::to_string(c.contact), Fingerprint(options_.reading)}) {
    with += '\n' + std::to_string(part.size()) + ':' + part;
  }
  return with;
}

const ContactRecord* HtmlSink::Earlier(const std::string& file) {
  auto it = earlier_.find(file);
  if (it == earlier_.end()) return nullptr;
  for (const std::string& f : it->second.files) {
    std::string path = folder_.final_folder();
    for (char c : f) path += c == '/' ? fs_->Separator() : c;
    if (!fs_->Exists(path)) return nullptr;
  }
  return &it->second;
}

bool HtmlSink::Unchanged(const ExportContact& contact) {
  const ContactRecord* r = Earlier(contact.file);
  if (r == nullptr) return false;
  const ExportContact& then = r->summary.contact;

  return contact.has_identity && then.has_identity &&
         contact.identity == then.identity &&
         static_cast<int64_t>(contact.identity.size) == contact.bytes &&
         r->made_with == MadeWith(contact);
}

Status HtmlSink::CarryRecord(const ContactRecord& record) {
  for (const std::string& f : record.files) {
    Status s = folder_.KeepFromFinal(f);
    if (!s.ok()) return s;
  }
  contacts_.push_back(record.summary);
  records_.push_back(record);
  return Status::OK();
}

Status HtmlSink::Carry(const ExportContact& contact, ContactTally* tally) {
  // Its files were there when Unchanged looked; one gone since fails here.
  auto it = earlier_.find(contact.file);
  if (it == earlier_.end())
    return Status::Invalid(contact.path, "no earlier export to carry over");
  *tally = it->second.summary.tally;
  return CarryRecord(it->second);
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
  if (!read.ok()) {
    // Read only part-way: what the earlier export made of it stays.
    const ContactRecord* r = Earlier(maker->contact().file);
    return r == nullptr ? Status::OK() : CarryRecord(*r);
  }
  if (!maker->ended()) maker->End(tally, &made);
  Status s = maker->status();
  size_t at = 0;
  ContactRecord record;
  for (const auto& f : maker->files()) {
    if (!s.ok()) break;
    s = folder_.WriteFile(f.first, made.substr(at, f.second));
    at += f.second;
    record.files.push_back(f.first);
  }
  if (!s.ok()) return s;
  record.summary = *maker->summary();
  if (!record.summary.is_protected)
    record.made_with = MadeWith(record.summary.contact);
  contacts_.push_back(std::move(*maker->summary()));
  records_.push_back(std::move(record));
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
      folder_.WriteFileUnlessSame("index.html", IndexPage(contacts_, options_.title));
  if (s.ok()) s = WriteWordIndex();
  if (s.ok()) {
    std::vector<ContactRecord> kept;
    for (const ContactRecord& r : records_) {
      if (!r.made_with.empty()) kept.push_back(r);
    }
    s = folder_.WriteFile(kManifestName, ManifestText(kept));
  }
  if (s.ok()) s = folder_.Commit();
  if (!s.ok()) folder_.Abandon();
  return s;
}

// From the contacts' shares as they lie in the working folder, whether
// this run wrote them or not.
Status HtmlSink::WriteWordIndex() {
  std::unordered_map<std::string, int64_t> numbers;
  int64_t next = 0;
  for (const ContactSummary& c : contacts_) {
    for (const ContactSummary::Page& p : c.pages) numbers[p.key] = next++;
  }
  auto number = [&numbers](const std::string& key) -> int64_t {
    auto it = numbers.find(key);
    return it == numbers.end() ? -1 : it->second;
  };
  AccountWords words;
  const std::string folder = folder_.working_folder();
  for (const ContactSummary& c : contacts_) {
    if (c.pages.empty()) continue;
    const std::string name = ContactWordsFile(c.contact.file);
    std::string path = folder;
    for (char ch : name) path += ch == '/' ? fs_->Separator() : ch;
    std::string share;
    Status s = ReadWholeFile(fs_, path, &share);
    if (s.ok()) s = words.AddShare(name, share, number);
    if (!s.ok()) return s;
  }
  std::vector<int> present;
  for (auto& part : words.Parts()) {
    present.push_back(part.first);
    Status s = folder_.WriteFileUnlessSame(
        "search/words/" + std::to_string(part.first) + ".js", part.second);
    if (!s.ok()) return s;
  }
  return folder_.WriteFileUnlessSame(
      "search/manifest.js",
      SearchManifest(contacts_, present, options_.names.get()));
}

}  // namespace tovalmere
