// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "search/text_query.h"

#include <algorithm>

#if TOVALMERE_HAVE_RE2
#include <re2/re2.h>
#endif

#include "search/word_rule.h"
#include "text/utf8.h"

namespace tovalmere {

// Turns a query into a form that can be matched against a text or written out for FTS5. Parse
// hands a words query to Lex, and Parser builds the items into a tree of nodes by recursive
// descent: OR binds loosest, then AND, then NOT. The finished tree is read through pointers to
// const, by Eval for Match and by Fts5 for Fts5Expression, so a change to what a node means has to
// be made in both. A regular expression bypasses the tree and goes to Regex. A query holds a tree
// or a Regex; after a failed Parse it holds neither and matches nothing.
struct TextQuery::Node {
  enum class Kind { kTerm, kAnd, kOr, kNot } kind = Kind::kTerm;
  std::vector<std::u16string> words;  // kTerm: one word, or a phrase
  bool prefix = false;                // kTerm: its last word is a prefix
  std::vector<std::shared_ptr<const Node>> kids;
};

using Node = TextQuery::Node;
using NodePtr = std::shared_ptr<const Node>;

namespace {

struct Item {
  enum class Kind { kOpen, kClose, kOr, kAnd, kNot, kTerm, kEnd } kind;
  // Null for every kind but kTerm, where Lex makes sure that it has at least one word.
  NodePtr term;
};

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A term of text's words; null when it has none.
NodePtr TermOf(const std::u16string& text, bool prefix) {
  auto node = std::make_shared<Node>();
  for (WordToken& w : TextWords(text)) node->words.push_back(std::move(w.key));
  if (node->words.empty()) return nullptr;
  node->prefix = prefix;
  return node;
}

// Cuts the query into items, with kEnd last. Text that gives no word, such as a lone comma, leaves
// no item, so "lait , worry" reads like "lait worry".
std::vector<Item> Lex(const std::u16string& q) {
  std::vector<Item> items;
  size_t i = 0;
  while (i < q.size()) {
    const char16_t c = q[i];
    if (IsBlank(c)) {
      ++i;
    } else if (c == u'(' || c == u')') {
      items.push_back(
          {c == u'(' ? Item::Kind::kOpen : Item::Kind::kClose, nullptr});
      // A '-' excludes only where an item begins and something follows it directly. Inside a chunk
      // it is plain punctuation, so e-mail becomes the phrase "e mail".
      ++i;
    } else if (c == u'-' && i + 1 < q.size() && !IsBlank(q[i + 1])) {
      items.push_back({Item::Kind::kNot, nullptr});
      ++i;
    } else if (c == u'"') {
      size_t end = q.find(u'"', i + 1);
      // An open quote runs to the end of the query; the min below then keeps i from passing the
      // end.
      if (end == std::u16string::npos) end = q.size();
      std::u16string inside = q.substr(i + 1, end - i - 1);
      i = std::min(q.size(), end + 1);
      bool prefix = false;
      if (i < q.size() && q[i] == u'*') {
        prefix = true;
        ++i;
      }
      while (!inside.empty() && IsBlank(inside.back())) inside.pop_back();
      // The star may stand on either side of the closing quote: "cafe au"* and "cafe au*" give the
      // same prefix term.
      if (!inside.empty() && inside.back() == u'*') prefix = true;
      if (NodePtr t = TermOf(inside, prefix))
        items.push_back({Item::Kind::kTerm, t});
    } else {
      size_t end = i;
      while (end < q.size() && !IsBlank(q[end]) && q[end] != u'(' &&
             q[end] != u')' && q[end] != u'"') {
        ++end;
      }
      const std::u16string chunk = q.substr(i, end - i);
      i = end;
      // Only capitals make an operator; "or" goes on to TermOf and is looked for as a word.
      if (chunk == u"OR") {
        items.push_back({Item::Kind::kOr, nullptr});
      } else if (chunk == u"AND") {
        items.push_back({Item::Kind::kAnd, nullptr});
      } else if (chunk == u"NOT") {
        items.push_back({Item::Kind::kNot, nullptr});
      } else if (NodePtr t = TermOf(chunk, chunk.back() == u'*')) {
        items.push_back({Item::Kind::kTerm, t});
      }
    }
  }
  // Parser steps past an item only after seeing that it is of another kind, so this last one keeps
  // Peek within the vector.
  items.push_back({Item::Kind::kEnd, nullptr});
  return items;
}

class Parser {
 public:
  explicit Parser(std::vector<Item> items) : items_(std::move(items)) {}

  // Null with *why left alone means that there was no word at all; null with *why set means a bad
  // form. Or stops only at a ')' or at the end, so a ')' still waiting here was never opened.
  NodePtr Whole(std::string* why) {
    NodePtr root = Or();
    if (root && Peek() == Item::Kind::kClose)
      Fail("a ')' has no '(' before it");
    if (!why_.empty()) {
      *why = why_;
      return nullptr;
    }
    return root;
  }

 private:
  Item::Kind Peek() const { return items_[at_].kind; }
  void Fail(const std::string& why) {
    // The first failure is kept, as callers up the recursion fail in turn: for "NOT ()" the
    // message is the one about the empty group.
    if (why_.empty()) why_ = why;
  }

  NodePtr Or() {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::kOr;
    for (;;) {
      NodePtr side = And();
      if (!side) {
        // With no side read yet and no OR ahead, either there was nothing to read or a deeper call
        // has already failed. The null goes up without a message of its own, and Whole or Unary
        // decides what it means.
        if (node->kids.empty() && Peek() != Item::Kind::kOr) return nullptr;
        Fail("OR needs words on both sides");
        return nullptr;
      }
      node->kids.push_back(side);
      if (Peek() != Item::Kind::kOr) break;
      ++at_;
    }
    // A single side is returned bare, so that a query of one word has a kTerm at its root, as
    // Parse expects when it picks needles.
    return node->kids.size() == 1 ? node->kids[0] : node;
  }

  NodePtr And() {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::kAnd;
    for (;;) {
      const Item::Kind k = Peek();
      if (k == Item::Kind::kEnd || k == Item::Kind::kClose ||
          k == Item::Kind::kOr)
        break;
      if (k == Item::Kind::kAnd) {
        // Neighbours are joined anyway, so a AND b gives the same tree as a b.
        ++at_;
        continue;
      }
      NodePtr kid = Unary();
      if (!kid) return nullptr;
      // a (b c) is a b c: the terms of an AND are all at one level.
      if (kid->kind == Node::Kind::kAnd) {
        // Fts5 relies on this: for a (-b -c), an inner AND would have nothing wanted to put before
        // its NOTs, while the flat a, NOT b, NOT c can be written. Parse also looks for needles
        // only one level down.
        node->kids.insert(node->kids.end(), kid->kids.begin(), kid->kids.end());
      } else {
        node->kids.push_back(kid);
      }
    }
    if (node->kids.empty()) return nullptr;
    return node->kids.size() == 1 ? node->kids[0] : node;
  }

  NodePtr Unary() {
    const Item& item = items_[at_];
    if (item.kind == Item::Kind::kNot) {
      ++at_;
      // NOT takes just the next word, phrase or group: -a b means b without a.
      NodePtr kid = Unary();
      if (!kid) {
        Fail("NOT needs a word after it");
        return nullptr;
      }
      auto node = std::make_shared<Node>();
      node->kind = Node::Kind::kNot;
      node->kids.push_back(kid);
      return node;
    }
    if (item.kind == Item::Kind::kOpen) {
      ++at_;
      NodePtr inner = Or();
      if (!inner) {
        Fail("a group ( ) has no word in it");
        return nullptr;
      }
      if (Peek() == Item::Kind::kClose)
        ++at_;  // a missing ')' closes at the end
      return inner;
    }
    if (item.kind == Item::Kind::kTerm) {
      ++at_;
      // item still refers to the entry read above, not to the one at_ now points to.
      return item.term;
    }
    // And deals with the other kinds before it calls, so this is reached only after a NOT with
    // nothing to exclude, as in "cafe NOT".
    return nullptr;
  }

  std::vector<Item> items_;
  size_t at_ = 0;
  std::string why_;
};

// Whether node needs a word to be there (and so can be looked up in an
// index): an AND with a word not excluded, an OR all of whose sides do.
bool Positive(const Node& node) {
  switch (node.kind) {
    case Node::Kind::kTerm:
      return true;
    case Node::Kind::kNot:
      return false;
    case Node::Kind::kAnd:
      // One required word is enough, as the other kids can only narrow the result: cafe -tea
      // passes.
      for (const NodePtr& k : node.kids)
        if (Positive(*k)) return true;
      return false;
    case Node::Kind::kOr:
      // Each side can match alone. In cafe OR -tea, a text with neither word would match, and no
      // word could be looked up to find it.
      for (const NodePtr& k : node.kids)
        if (!Positive(*k)) return false;
      return true;
  }
  return false;
}

// Whether every NOT excludes something that could be looked up.
bool NotsArePositive(const Node& node) {
  // Positive stops at a NOT; this looks inside it. In cafe -(-tea) the root is positive through
  // cafe, yet the outer NOT excludes another NOT, so the query is refused.
  if (node.kind == Node::Kind::kNot && !Positive(*node.kids[0])) return false;
  for (const NodePtr& k : node.kids)
    if (!NotsArePositive(*k)) return false;
  return true;
}

// The longest word of a term, in UTF-16 units, the first one on a tie. It serves as the needle,
// since a longer word is likely to rule out more texts. TermOf never makes a term without words,
// so words[0] exists.
const std::u16string& Longest(const Node& term) {
  const std::u16string* longest = &term.words[0];
  for (const std::u16string& w : term.words)
    if (w.size() > longest->size()) longest = &w;
  return *longest;
}

// Whether the words of a text satisfy node. Spans of matched terms are appended in query order and
// may overlap; a null spans asks for the answer alone.
bool Eval(const Node& node, const std::vector<WordToken>& words,
          std::vector<Span>* spans) {
  switch (node.kind) {
    case Node::Kind::kTerm: {
      bool found = false;
      const size_t n = node.words.size();
      // Written as i + n so that a text with fewer words than the phrase skips the loop;
      // words.size() - n would wrap around. The search goes on after a hit, so that every
      // occurrence gets its span.
      for (size_t i = 0; i + n <= words.size(); ++i) {
        bool all = true;
        for (size_t k = 0; k < n && all; ++k) {
          const std::u16string& want = node.words[k];
          const std::u16string& key = words[i + k].key;
          // Only the last word may be a prefix: "cafe au"* finds "cafe aux" but not "cafes au". A
          // key shorter than want compares unequal.
          all = node.prefix && k + 1 == n
                    ? key.compare(0, want.size(), want) == 0
                    : key == want;
        }
        if (!all) continue;
        found = true;
        if (spans)
          spans->push_back(
              {words[i].start, words[i + n - 1].end - words[i].start});
      }
      return found;
    }
    case Node::Kind::kNot:
      // No spans from below a NOT: for -(a b), a text with only a passes, and a must not be marked
      // as found.
      return !Eval(*node.kids[0], words, nullptr);
    case Node::Kind::kAnd:
      for (const NodePtr& k : node.kids)
        if (!Eval(*k, words, spans)) return false;
      return true;
    case Node::Kind::kOr: {
      bool any = false;
      // Eval stands before any, so that every side is run and adds its spans even after one has
      // matched.
      for (const NodePtr& k : node.kids) any = Eval(*k, words, spans) || any;
      return any;
    }
  }
  return false;
}

std::string Fts5(const Node& node) {
  switch (node.kind) {
    case Node::Kind::kTerm: {
      std::u16string phrase;
      for (const std::u16string& w : node.words)
        phrase += (phrase.empty() ? u"" : u" ") + w;
      std::string out = "\"";
      // A quote within an FTS5 string is written twice.
      for (char c : Utf16ToUtf8(phrase))
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
      out += "\"";
      // The star goes outside the quotes, where FTS5 reads it as the prefix mark; inside it would
      // be part of the text.
      if (node.prefix) out += " *";
      return out;
    }
    case Node::Kind::kOr: {
      std::string out;
      for (const NodePtr& k : node.kids)
        out += (out.empty() ? "(" : " OR (") + Fts5(*k) + ")";
      return out;
    }
    case Node::Kind::kAnd: {
      // FTS5's NOT takes two sides: what is wanted, then what is not.
      std::string out;
      for (const NodePtr& k : node.kids) {
        if (k->kind == Node::Kind::kNot) continue;
        out += (out.empty() ? "(" : " AND (") + Fts5(*k) + ")";
      }
      for (const NodePtr& k : node.kids) {
        if (k->kind != Node::Kind::kNot) continue;
        // Each exclusion wraps all that is written so far: a -b -c becomes ((("a")) NOT ("b")) NOT
        // ("c").
        out = "(" + out + ") NOT (" + Fts5(*k->kids[0]) + ")";
      }
      return out;
    }
    case Node::Kind::kNot:
      break;  // only inside an AND, which writes it
  }
  return std::string();
}

// Sorts the spans and joins those that overlap or touch. The phrase "a a" in the text "a a a"
// gives units 0 to 3 and 2 to 5, which become one span from 0 to 5. The larger end is kept, as a
// span may lie wholly inside the one before it.
void MergeSpans(std::vector<Span>* spans) {
  std::sort(spans->begin(), spans->end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  std::vector<Span> merged;
  for (const Span& s : *spans) {
    if (!merged.empty() &&
        s.start <= merged.back().start + merged.back().length) {
      const size_t end = std::max(merged.back().start + merged.back().length,
                                  s.start + s.length);
      merged.back().length = end - merged.back().start;
    } else {
      merged.push_back(s);
    }
  }
  *spans = merged;
}

}  // namespace

#if TOVALMERE_HAVE_RE2

class TextQuery::Regex {
 public:
  explicit Regex(const std::string& pattern) : re_(pattern, Options()) {}
  bool ok() const { return re_.ok(); }
  const std::string& error() const { return re_.error(); }

  // Adds a span for every match that is not empty. spans must come in empty, because the result is
  // read from it.
  bool Match(const std::u16string& text, std::vector<Span>* spans) const {
    // RE2 reads UTF-8: the text is converted with, for every byte, the unit
    // it came from.
    std::string utf8;
    std::vector<size_t> unit_of;
    utf8.reserve(text.size() * 2);
    unit_of.reserve(text.size() * 2 + 1);
    for (size_t i = 0; i < text.size(); ++i) {
      const size_t at = i;
      char32_t c = text[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The step of i takes in the
        // second unit, while at stays on the first.
        c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        // Half a surrogate pair has no UTF-8 form; the replacement character takes its place and
        // still counts as one unit.
        c = 0xFFFD;
      }
      if (c < 0x80) {
        utf8.push_back(static_cast<char>(c));
      } else if (c < 0x800) {
        utf8.push_back(static_cast<char>(0xC0 | c >> 6));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else if (c < 0x10000) {
        utf8.push_back(static_cast<char>(0xE0 | c >> 12));
        utf8.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else {
        utf8.push_back(static_cast<char>(0xF0 | c >> 18));
        utf8.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
      // Gives each byte just added the unit at: "aé" becomes three bytes with the units 0, 1, 1.
      unit_of.resize(utf8.size(), at);
    }
    // One entry past the last byte, for a match that ends with the text.
    unit_of.push_back(text.size());
    const re2::StringPiece whole(utf8);
    size_t pos = 0;
    while (pos <= utf8.size()) {
      re2::StringPiece m;
      // The whole text is passed with a start position, not cut at pos, so that ^ and \b still see
      // what stands before it.
      if (!re_.Match(whole, pos, utf8.size(), RE2::UNANCHORED, &m, 1)) break;
      const size_t start = static_cast<size_t>(m.data() - utf8.data());
      const size_t end = start + m.size();
      if (end > start) {
        spans->push_back({unit_of[start], unit_of[end] - unit_of[start]});
        pos = end;
      } else {
        // An empty match: step past one whole character.
        pos = start + 1;
        while (pos < utf8.size() && (utf8[pos] & 0xC0) == 0x80) ++pos;
      }
    }
    // Empty matches leave no span, so x* does not match "abc".
    return !spans->empty();
  }

 private:
  static RE2::Options Options() {
    RE2::Options o;
    o.set_case_sensitive(false);
    // RE2 would otherwise log a bad pattern itself; Parse reports it through error().
    o.set_log_errors(false);
    return o;
  }
  RE2 re_;
};

#else  // !TOVALMERE_HAVE_RE2

// Has the same interface as the class above, so Parse needs no condition of its own: ok() is false
// for every pattern, and Parse returns error_ as the reason.
class TextQuery::Regex {
 public:
  explicit Regex(const std::string&) {}
  bool ok() const { return false; }
  const std::string& error() const { return error_; }
  bool Match(const std::u16string&, std::vector<Span>*) const { return false; }

 private:
  const std::string error_ =
      "regular expressions are not available in this build (it has no RE2)";
};

#endif  // TOVALMERE_HAVE_RE2

TextQuery::TextQuery() = default;
TextQuery::~TextQuery() = default;
TextQuery::TextQuery(TextQuery&&) noexcept = default;
TextQuery& TextQuery::operator=(TextQuery&&) noexcept = default;

bool TextQuery::Parse(const std::string& utf8, bool regex, TextQuery* q,
                      std::string* why) {
  *q = TextQuery();
  std::u16string units;
  if (!Utf8ToUtf16(utf8, &units)) {
    *why = "the query is not UTF-8";
    return false;
  }
  if (regex) {
    if (units.empty()) {
      *why = "the expression is empty";
      return false;
    }
    auto re = std::make_shared<Regex>(utf8);
    if (!re->ok()) {
      *why = "bad regular expression: " + re->error();
      return false;
    }
    q->regex_ = re;
    return true;
  }
  Parser parser(Lex(units));
  std::string error;
  NodePtr root = parser.Whole(&error);
  // Asked before root, which is null after a failure too; the other order would hide the parser's
  // message.
  if (!error.empty()) {
    *why = "bad query: " + error;
    return false;
  }
  if (!root) {
    *why = "the query has no word to look for";
    return false;
  }
  if (!Positive(*root) || !NotsArePositive(*root)) {
    *why = "bad query: it needs a word to look for that is not excluded";
    return false;
  }
  q->root_ = root;
  // Only words that no match can do without become needles. An OR or a NOT gives none: cafe (tea
  // OR lait) -milk has the single needle cafe, and tea OR lait has none.
  if (root->kind == Node::Kind::kTerm) q->needles_.push_back(Longest(*root));
  if (root->kind == Node::Kind::kAnd) {
    for (const NodePtr& k : root->kids)
      if (k->kind == Node::Kind::kTerm) q->needles_.push_back(Longest(*k));
  }
  return true;
}

bool TextQuery::Match(const std::u16string& text,
                      std::vector<Span>* spans) const {
  spans->clear();
  if (regex_ != nullptr) return regex_->Match(text, spans);
  if (!root_) return false;
  if (!Eval(*root_, TextWords(text), spans)) {
    // An AND that fails part-way has already added the spans of its earlier kids.
    spans->clear();
    return false;
  }
  MergeSpans(spans);
  return true;
}

// Empty for a regular expression, which has no tree.
std::string TextQuery::Fts5Expression() const {
  return root_ ? Fts5(*root_) : std::string();
}

}  // namespace tovalmere
