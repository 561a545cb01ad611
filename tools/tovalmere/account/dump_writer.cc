// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/dump_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "text/ole_date.h"
#include "util/calendar.h"

namespace tovalmere {

namespace {

using Type = WalkPiece::Kind;
using Json = nlohmann::ordered_json;

const char* TypeName(Type type) {
  switch (type) {
    case Type::kEvent:
      return "event";
    case Type::kDamaged:
      return "damaged";
    case Type::kCutShort:
      return "cut_short";
  }
  return "event";
}

// The stored time as a date; empty when it is no date.
std::string TimeText(const WalkPiece& p) {
  std::string text;
  if (!FormatOleDate(p.time, &text)) text.clear();
  return text;
}

// The shortest text that reads back as the same double.
std::string NumberText(double v) { return Json(v).dump(); }

// Text for a terminal: line breaks start an indented line, other control
// codes are shown as \xNN rather than acted on.
std::string ShowText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\n    ";
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

class TextWriter final : public DumpWriter {
 public:
  TextWriter(std::ostream* out, const ContactNames* names)
      : out_(out), names_(names) {}

  void Write(const WalkPiece& r) override {
    std::ostream& o = *out_;
    if (r.kind == Type::kDamaged) {
      o << "--- " << r.length << " damaged byte" << (r.length == 1 ? "" : "s")
        << " at offset " << r.offset << ", no record there ---\n";
      return;
    }
    if (r.kind == Type::kCutShort) {
      o << "--- record at offset " << r.offset
        << " cut short by the end of the file: " << r.length << " of ";
      if (r.has_event) {
        o << 37 + static_cast<int64_t>(r.text_length) << " bytes ---\n";
      } else {
        o << "37 bytes of its fixed part ---\n";
        return;
      }
    }
    const std::string time = TimeText(r);
    o << (time.empty() ? "(time " + NumberText(r.time) + ")" : time) << ' '
      << (!r.direction_known ? "?  "
          : r.incoming       ? "in "
                             : "out")
      << ' ';
    const std::string name =
        names_ != nullptr ? names_->NameOf(r.sender) : std::string();
    if (name.empty()) {
      o << r.sender;
    } else {
      o << name << " (" << r.sender << ')';
    }
    o << " [" << int{r.event_class} << '/' << int{r.msg_type} << "] "
      << ShowText(r.text) << '\n';
  }

 private:
  std::ostream* out_;
  const ContactNames* names_;
};

// --- the writers that append to a string ---------------------------------

void AppendInt(int64_t v, std::string* out) {
  char buf[24];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, r.ptr);
}

// As NumberText, without a string of its own.
void AppendNumber(double v, std::string* out) {
  if (!std::isfinite(v)) {
    out->append("null", 4);
    return;
  }
  char buf[64];
  char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, end);
}

// Whether text is well-formed UTF-8 (no overlong form, no surrogate,
// nothing past U+10FFFF).
bool IsUtf8(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (static_cast<size_t>(end - p) <= n) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (size_t i = 2; i <= n; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += n + 1;
  }
  return true;
}

// A JSON string, quoted, as the JSON library writes it: UTF-8 kept, the
// short escapes, \u00XX for the other control codes. Ill-formed UTF-8 (not
// made by the walk, which converts) goes through the library itself, which
// puts U+FFFD in place of what it cannot read.
void AppendJsonString(const std::string& text, std::string* out) {
  if (!IsUtf8(text)) {
    out->append(
        Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
    return;
  }
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  size_t plain = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out->append(text, plain, i - plain);
    plain = i + 1;
    char esc[6] = {'\\', 0, 0, 0, 0, 0};
    size_t n = 2;
    switch (c) {
      case '"':
        esc[1] = '"';
        break;
      case '\\':
        esc[1] = '\\';
        break;
      case '\b':
        esc[1] = 'b';
        break;
      case '\t':
        esc[1] = 't';
        break;
      case '\n':
        esc[1] = 'n';
        break;
      case '\f':
        esc[1] = 'f';
        break;
      case '\r':
        esc[1] = 'r';
        break;
      default:
        esc[1] = 'u';
        esc[2] = '0';
        esc[3] = '0';
        esc[4] = kHex[c >> 4];
        esc[5] = kHex[c & 15];
        n = 6;
    }
    out->append(esc, n);
  }
  out->append(text, plain, std::string::npos);
  out->push_back('"');
}

class JsonWriter final : public DumpWriter {
 public:
  JsonWriter(std::string* out, const DumpStyle& style)
      : out_(out), name_(style.name) {}
  void Begin() override { out_->push_back('['); }
  void Write(const WalkPiece& r) override {
    // One record a line: the array streams, whatever the file's size.
    std::string& o = *out_;
    o.append(first_ ? "\n{\"type\":\"" : ",\n{\"type\":\"");
    first_ = false;
    o.append(TypeName(r.kind));
    o.append("\",\"offset\":");
    AppendInt(r.offset, &o);
    o.append(",\"length\":");
    AppendInt(r.length, &o);
    if (!r.has_event) {
      o.append(
          ",\"time\":null,\"time_value\":null,\"fitted_time\":null,"
          "\"direction\":null,\"sender\":null,\"class\":null,\"msg_type\":"
          "null,\"text_length\":null,\"text\":null");
    } else {
      o.append(",\"time\":");
      if (FormatOleDate(r.time, &date_)) {
        o.push_back('"');
        o.append(date_);
        o.push_back('"');
      } else {
        o.append("null");
      }
      o.append(",\"time_value\":");
      AppendNumber(r.time, &o);
      o.append(",\"fitted_time\":");
      if (r.kind == Type::kEvent && r.untimed &&
          FormatOleDate(r.order_time, &date_)) {
        o.push_back('"');
        o.append(date_);
        o.push_back('"');
      } else {
        o.append("null");
      }
      o.append(",\"direction\":");
      o.append(!r.direction_known ? "null" : r.incoming ? "\"in\"" : "\"out\"");
      o.append(",\"sender\":");
      AppendInt(r.sender, &o);
      o.append(",\"class\":");
      AppendInt(r.event_class, &o);
      o.append(",\"msg_type\":");
      AppendInt(r.msg_type, &o);
      o.append(",\"text_length\":");
      AppendInt(r.text_length, &o);
      o.append(",\"text\":");
      AppendJsonString(r.text, &o);
    }
    if (!name_.empty()) {
      o.append(",\"name\":");
      AppendJsonString(name_, &o);
    }
    o.push_back('}');
  }
  void End() override { out_->append(first_ ? "]\n" : "\n]\n"); }

 private:
  std::string* out_;
  std::string name_;
  std::string date_;
  bool first_ = true;
};

// A field as CSV has it: quoted when it holds a comma, a quote or a line
// break, its quotes doubled; with guard, a leading apostrophe before a
// first character that a spreadsheet would read as the start of a formula.
void AppendCsvField(const std::string& v, bool guard, std::string* out) {
  const bool guarded = guard && !v.empty() && v[0] != '\0' &&
                       std::strchr("=+-@\t\r", v[0]) != nullptr;
  if (v.find_first_of(",\"\r\n") == std::string::npos) {
    if (guarded) out->push_back('\'');
    out->append(v);
    return;
  }
  out->push_back('"');
  if (guarded) out->push_back('\'');
  size_t plain = 0;
  for (size_t at = v.find('"'); at != std::string::npos;
       at = v.find('"', at + 1)) {
    out->append(v, plain, at + 1 - plain);
    out->push_back('"');
    plain = at + 1;
  }
  out->append(v, plain, std::string::npos);
  out->push_back('"');
}

class CsvWriter final : public DumpWriter {
 public:
  CsvWriter(std::string* out, const DumpStyle& style)
      : out_(out),
        name_(style.name),
        spreadsheet_(style.spreadsheet),
        end_(style.spreadsheet ? "\r\n" : "\n") {}
  void Begin() override {
    // The mark tells a spreadsheet the file is UTF-8.
    if (spreadsheet_) out_->append("\xEF\xBB\xBF");
    out_->append(
        "type,offset,length,time,time_value,fitted_time,direction,sender,"
        "class,msg_type,text_length,text");
    if (!name_.empty()) out_->append(",name");
    out_->append(end_);
  }
  void Write(const WalkPiece& r) override {
    std::string& o = *out_;
    o.append(TypeName(r.kind));
    o.push_back(',');
    AppendInt(r.offset, &o);
    o.push_back(',');
    AppendInt(r.length, &o);
    o.push_back(',');
    if (r.has_event) {
      if (FormatOleDate(r.time, &date_)) o.append(date_);
      o.push_back(',');
      AppendNumber(r.time, &o);
      o.push_back(',');
      if (r.kind == Type::kEvent && r.untimed &&
          FormatOleDate(r.order_time, &date_))
        o.append(date_);
      o.push_back(',');
      if (r.direction_known) o.append(r.incoming ? "in" : "out");
      o.push_back(',');
      AppendInt(r.sender, &o);
      o.push_back(',');
      AppendInt(r.event_class, &o);
      o.push_back(',');
      AppendInt(r.msg_type, &o);
      o.push_back(',');
      AppendInt(r.text_length, &o);
      o.push_back(',');
      AppendCsvField(r.text, spreadsheet_, &o);
    } else {
      o.append(",,,,,,,,");
    }
    if (!name_.empty()) {
      o.push_back(',');
      AppendCsvField(name_, spreadsheet_, &o);
    }
    o.append(end_);
  }

 private:
  std::string* out_;
  std::string name_;
  bool spreadsheet_;
  const char* end_;
  std::string date_;
};

// --- txt: for people, in an editor -----------------------------------------

const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// The text on the lines of one message: every line break starts a line
// indented by four spaces, so that a line at the margin always begins a
// message, a day or a marker; other control codes are shown as \xNN.
void AppendTxtText(const std::string& text, std::string* out) {
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != 0x7F) continue;
    if (c == '\t') continue;
    out->append(text, plain, i - plain);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out->append("\n    ");
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      const char esc[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      out->append(esc, 4);
    }
    plain = i + 1;
  }
  out->append(text, plain, std::string::npos);
}

class TxtWriter final : public DumpWriter {
 public:
  TxtWriter(std::string* out, const DumpStyle& style)
      : out_(out),
        contact_(style.contact),
        name_(style.name),
        names_(style.names) {}

  void Begin() override {
    std::string& o = *out_;
    o.append("Messages with ");
    if (!name_.empty()) {
      o.append(name_);
      if (!contact_.empty()) o.append(" (" + contact_ + ")");
    } else {
      o.append(contact_.empty() ? "an unnamed history" : contact_);
    }
    o.push_back('\n');
  }

  void Write(const WalkPiece& r) override {
    std::string& o = *out_;
    if (r.kind == Type::kDamaged) {
      o.append("--- ");
      AppendInt(r.length, &o);
      o.append(r.length == 1 ? " damaged byte" : " damaged bytes");
      o.append(" at offset ");
      AppendInt(r.offset, &o);
      o.append(": no message could be read there ---\n");
      return;
    }
    if (r.kind == Type::kCutShort) {
      o.append("--- the file ends inside the record at offset ");
      AppendInt(r.offset, &o);
      o.append(": ");
      AppendInt(r.length, &o);
      o.append(" of ");
      if (!r.has_event) {
        o.append("the 37 bytes of its fixed part are there ---\n");
        return;
      }
      AppendInt(37 + static_cast<int64_t>(r.text_length), &o);
      o.append(" bytes are there, the message below as far as it goes ---\n");
    }
    // An untimed message shows, marked with a ~, the time it is ordered by.
    const double shown = r.untimed ? r.order_time : r.time;
    OleDateParts when;
    const bool dated = SplitOleDate(shown, &when);
    if (dated && (when.year != day_.year || when.month != day_.month ||
                  when.day != day_.day)) {
      day_ = when;
      DayHeading(when);
    }
    if (!dated) {
      o.append("(time ");
      o.append(NumberText(r.time));
      o.push_back(')');
    } else {
      char hms[9] = {0, 0, ':', 0, 0, ':', 0, 0, ' '};
      auto put = [&hms](int at, int v) {
        hms[at] = static_cast<char>('0' + v / 10);
        hms[at + 1] = static_cast<char>('0' + v % 10);
      };
      put(0, when.hour);
      put(3, when.minute);
      put(6, when.second);
      if (r.untimed) o.push_back('~');
      o.append(hms, 8);
    }
    o.append(!r.direction_known ? " ?   " : r.incoming ? " in  " : " out ");
    const std::string sender = r.incoming && r.direction_known ? name_
                               : names_ != nullptr ? names_->NameOf(r.sender)
                                                   : std::string();
    if (!sender.empty()) {
      o.append(sender);
    } else {
      AppendInt(r.sender, &o);
    }
    o.push_back(':');
    if (!r.text.empty()) {
      o.push_back(' ');
      AppendTxtText(r.text, &o);
    }
    o.push_back('\n');
  }

 private:
  void DayHeading(const OleDateParts& d) {
    const int64_t days = DaysFromCivil(d.year, d.month, d.day);
    const int64_t weekday = ((days % 7) + 7 + 4) % 7;  // 1970-01-01: Thursday
    char date[11];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
    out_->append("\n== ");
    out_->append(date, 10);
    out_->append(", ");
    out_->append(kWeekdays[weekday]);
    out_->append(" ==\n");
  }

  std::string* out_;
  std::string contact_;
  std::string name_;
  const ContactNames* names_;
  OleDateParts day_;  // of the last heading; year 0 before the first
};

// A string writer over a stream: what is made goes out in large pieces.
class StreamWriter final : public DumpWriter {
 public:
  StreamWriter(DumpFormat format, std::ostream* out, const DumpStyle& style)
      : out_(out), writer_(NewDumpWriter(format, &buffer_, style)) {}
  void Begin() override {
    writer_->Begin();
    Flush(0);
  }
  void Write(const WalkPiece& piece) override {
    writer_->Write(piece);
    Flush(size_t{64} << 10);
  }
  void End() override {
    writer_->End();
    Flush(0);
  }

 private:
  void Flush(size_t at_least) {
    if (buffer_.size() < at_least || buffer_.empty()) return;
    out_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  std::ostream* out_;
  std::string buffer_;
  std::unique_ptr<DumpWriter> writer_;
};

// The terminal's text over a string.
class TextToString final : public DumpWriter {
 public:
  TextToString(std::string* out, const ContactNames* names)
      : out_(out), text_(&stream_, names) {}
  void Write(const WalkPiece& piece) override { text_.Write(piece); }
  void End() override { out_->append(stream_.str()); }

 private:
  std::string* out_;
  std::ostringstream stream_;
  TextWriter text_;
};

}  // namespace

std::unique_ptr<DumpWriter> NewDumpWriter(DumpFormat format, std::ostream* out,
                                          const DumpStyle& style) {
  if (format == DumpFormat::kText)
    return std::unique_ptr<DumpWriter>(new TextWriter(out, style.names));
  return std::unique_ptr<DumpWriter>(new StreamWriter(format, out, style));
}

std::unique_ptr<DumpWriter> NewDumpWriter(DumpFormat format, std::string* out,
                                          const DumpStyle& style) {
  switch (format) {
    case DumpFormat::kJson:
      return std::unique_ptr<DumpWriter>(new JsonWriter(out, style));
    case DumpFormat::kCsv:
      return std::unique_ptr<DumpWriter>(new CsvWriter(out, style));
    case DumpFormat::kTxt:
      return std::unique_ptr<DumpWriter>(new TxtWriter(out, style));
    case DumpFormat::kText:
      break;
  }
  return std::unique_ptr<DumpWriter>(new TextToString(out, style.names));
}

}  // namespace tovalmere
