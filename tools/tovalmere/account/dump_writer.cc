// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/dump_writer.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "text/ole_date.h"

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

// An untimed event's fitted time; empty for the others.
std::string FittedText(const WalkPiece& p) {
  std::string text;
  if (p.kind != Type::kEvent || !p.untimed ||
      !FormatOleDate(p.order_time, &text)) {
    text.clear();
  }
  return text;
}

// "in", "out", or empty when the file name is no contact number.
std::string DirectionText(const WalkPiece& p) {
  return !p.direction_known ? "" : p.incoming ? "in" : "out";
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

Json ToJson(const WalkPiece& r) {
  Json j;
  j["type"] = TypeName(r.kind);
  j["offset"] = r.offset;
  j["length"] = r.length;
  const Json null;
  const std::string time = TimeText(r), fitted = FittedText(r),
                    direction = DirectionText(r);
  j["time"] = r.has_event && !time.empty() ? Json(time) : null;
  j["time_value"] = r.has_event ? Json(r.time) : null;
  j["fitted_time"] = r.has_event && !fitted.empty() ? Json(fitted) : null;
  j["direction"] = r.has_event && !direction.empty() ? Json(direction) : null;
  j["sender"] = r.has_event ? Json(r.sender) : null;
  j["class"] = r.has_event ? Json(int{r.event_class}) : null;
  j["msg_type"] = r.has_event ? Json(int{r.msg_type}) : null;
  j["text_length"] = r.has_event ? Json(r.text_length) : null;
  j["text"] = r.has_event ? Json(r.text) : null;
  return j;
}

class JsonWriter final : public DumpWriter {
 public:
  explicit JsonWriter(std::ostream* out) : out_(out) {}
  void Begin() override { *out_ << '['; }
  void Write(const WalkPiece& r) override {
    // One record a line: the array streams, whatever the file's size.
    *out_ << (first_ ? "\n" : ",\n")
          << ToJson(r).dump(-1, ' ', false, Json::error_handler_t::replace);
    first_ = false;
  }
  void End() override { *out_ << (first_ ? "]\n" : "\n]\n"); }

 private:
  std::ostream* out_;
  bool first_ = true;
};

std::string CsvField(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

class CsvWriter final : public DumpWriter {
 public:
  explicit CsvWriter(std::ostream* out) : out_(out) {}
  void Begin() override {
    *out_ << "type,offset,length,time,time_value,fitted_time,direction,sender,"
             "class,"
             "msg_type,text_length,text\n";
  }
  void Write(const WalkPiece& r) override {
    std::ostream& o = *out_;
    o << TypeName(r.kind) << ',' << r.offset << ',' << r.length << ',';
    if (r.has_event) {
      o << TimeText(r) << ',' << NumberText(r.time) << ',' << FittedText(r)
        << ',' << DirectionText(r) << ',' << r.sender << ','
        << int{r.event_class} << ',' << int{r.msg_type} << ',' << r.text_length
        << ',' << CsvField(r.text);
    } else {
      o << ",,,,,,,,";
    }
    o << '\n';
  }

 private:
  std::ostream* out_;
};

}  // namespace

std::unique_ptr<DumpWriter> NewDumpWriter(DumpFormat format, std::ostream* out,
                                          const ContactNames* names) {
  switch (format) {
    case DumpFormat::kJson:
      return std::unique_ptr<DumpWriter>(new JsonWriter(out));
    case DumpFormat::kCsv:
      return std::unique_ptr<DumpWriter>(new CsvWriter(out));
    case DumpFormat::kText:
      break;
  }
  return std::unique_ptr<DumpWriter>(new TextWriter(out, names));
}

}  // namespace tovalmere
