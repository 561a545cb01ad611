// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/dump_writer.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "account/history_text.h"
#include "text/ole_date.h"

namespace tovalmere {

namespace {

using Type = HistoryPiece::Type;
using Json = nlohmann::ordered_json;

const char* TypeName(Type type) {
  switch (type) {
    case Type::kEvent:
      return "event";
    case Type::kDamage:
      return "damaged";
    case Type::kCutShort:
      return "cut_short";
  }
  return "event";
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
  explicit TextWriter(std::ostream* out) : out_(out) {}

  void Write(const DumpRecord& r) override {
    std::ostream& o = *out_;
    if (r.type == Type::kDamage) {
      o << "--- " << r.length << " damaged byte" << (r.length == 1 ? "" : "s")
        << " at offset " << r.offset << ", no record there ---\n";
      return;
    }
    if (r.type == Type::kCutShort) {
      o << "--- record at offset " << r.offset
        << " cut short by the end of the file: " << r.length << " of ";
      if (r.has_event) {
        o << 37 + static_cast<int64_t>(r.text_length) << " bytes ---\n";
      } else {
        o << "37 bytes of its fixed part ---\n";
        return;
      }
    }
    o << (r.time.empty() ? "(time " + NumberText(r.time_value) + ")" : r.time)
      << ' '
      << (r.direction.empty()   ? "?  "
          : r.direction == "in" ? "in "
                                : "out")
      << ' ' << r.sender << " [" << r.event_class << '/' << r.msg_type << "] "
      << ShowText(r.text) << '\n';
  }

 private:
  std::ostream* out_;
};

Json ToJson(const DumpRecord& r) {
  Json j;
  j["type"] = TypeName(r.type);
  j["offset"] = r.offset;
  j["length"] = r.length;
  const Json null;
  j["time"] = r.has_event && !r.time.empty() ? Json(r.time) : null;
  j["time_value"] = r.has_event ? Json(r.time_value) : null;
  j["fitted_time"] =
      r.has_event && !r.fitted_time.empty() ? Json(r.fitted_time) : null;
  j["direction"] =
      r.has_event && !r.direction.empty() ? Json(r.direction) : null;
  j["sender"] = r.has_event ? Json(r.sender) : null;
  j["class"] = r.has_event ? Json(r.event_class) : null;
  j["msg_type"] = r.has_event ? Json(r.msg_type) : null;
  j["text_length"] = r.has_event ? Json(r.text_length) : null;
  j["text"] = r.has_event ? Json(r.text) : null;
  return j;
}

class JsonWriter final : public DumpWriter {
 public:
  explicit JsonWriter(std::ostream* out) : out_(out) {}
  void Begin() override { *out_ << '['; }
  void Write(const DumpRecord& r) override {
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
  void Write(const DumpRecord& r) override {
    std::ostream& o = *out_;
    o << TypeName(r.type) << ',' << r.offset << ',' << r.length << ',';
    if (r.has_event) {
      o << r.time << ',' << NumberText(r.time_value) << ',' << r.fitted_time
        << ',' << r.direction << ',' << r.sender << ',' << r.event_class << ','
        << r.msg_type << ',' << r.text_length << ',' << CsvField(r.text);
    } else {
      o << ",,,,,,,,";
    }
    o << '\n';
  }

 private:
  std::ostream* out_;
};

}  // namespace

DumpRecord MakeDumpRecord(const HistoryPiece& piece,
                          const DumpContext& context) {
  DumpRecord r;
  r.type = piece.type;
  r.offset = piece.offset;
  r.length = piece.length;
  r.has_event = piece.type == Type::kEvent ||
                (piece.type == Type::kCutShort && piece.head_complete);
  if (!r.has_event) return r;
  const THistEvent& e = piece.event;
  r.time_value = e.Time;
  if (!FormatOleDate(e.Time, &r.time)) r.time.clear();
  if (piece.type == Type::kEvent && MsgTypeOf(e) == kMsgUntimed &&
      !FormatOleDate(piece.order_time, &r.fitted_time)) {
    r.fitted_time.clear();
  }
  if (context.has_contact)
    r.direction = e.SenderUin == context.contact ? "in" : "out";
  r.sender = e.SenderUin;
  r.event_class = e.EventClass;
  r.msg_type = MsgTypeOf(e);
  r.text_length = e.TextLen;
  ReadableText(piece.text, e.SenderUin, context.state, context.codepage,
               &r.text);
  return r;
}

std::unique_ptr<DumpWriter> NewDumpWriter(DumpFormat format,
                                          std::ostream* out) {
  switch (format) {
    case DumpFormat::kJson:
      return std::unique_ptr<DumpWriter>(new JsonWriter(out));
    case DumpFormat::kCsv:
      return std::unique_ptr<DumpWriter>(new CsvWriter(out));
    case DumpFormat::kText:
      break;
  }
  return std::unique_ptr<DumpWriter>(new TextWriter(out));
}

}  // namespace tovalmere
