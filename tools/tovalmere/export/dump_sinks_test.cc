// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The file exports take each contact as the export hands it over: made by
// the sink itself, or by one of its makers run ahead, in memory or (a large
// history) written as it goes; a contact's name reaches its file every way,
// and a history read only part-way leaves no file.

#include "export/dump_sinks.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/file_helpers.h"
#include "testing/test_util.h"
#include "testing/tool_runner.h"

namespace tovalmere {
namespace {

ExportContact Contact(const std::string& file, const std::string& name) {
  ExportContact c;
  c.file = file;
  c.path = file;
  c.contact = std::stoi(file);
  c.codepage = 1251;
  c.bytes = 100;
  c.name = name;
  return c;
}

WalkPiece Incoming(int32_t contact) {
  WalkPiece p;
  p.has_event = true;
  p.time = p.order_time = 39512.5;
  p.direction_known = true;
  p.incoming = true;
  p.sender = contact;
  p.event_class = 3;
  p.msg_type = 4;
  p.text = "=hi, there";
  p.text_length = p.stored_bytes = static_cast<int32_t>(p.text.size());
  return p;
}

// What the writer makes of the contact's one piece.
std::string Written(DumpFormat format, const ExportContact& c,
                    bool spreadsheet) {
  DumpStyle style;
  style.contact = c.file;
  style.name = c.name;
  style.spreadsheet = spreadsheet;
  std::string out;
  std::unique_ptr<DumpWriter> w = NewDumpWriter(format, &out, style);
  w->Begin();
  w->Write(Incoming(c.contact));
  w->End();
  return out;
}

TEST(DumpSinksTest, EveryContactReachesItsFileWhoeverMadeIt) {
  test::TempDir dir;
  const struct {
    DumpFormat format;
    const char* ext;
    bool spreadsheet;
  } kFormats[] = {{DumpFormat::kJson, "json", false},
                  {DumpFormat::kCsv, "csv", false},
                  {DumpFormat::kCsv, "csv", true},
                  {DumpFormat::kTxt, "txt", false}};
  int n = 0;
  for (const int64_t stream_above : {kDumpStreamAbove, int64_t{0}}) {
    for (const auto& f : kFormats) {
      SCOPED_TRACE(std::string(f.ext) + (f.spreadsheet ? " spreadsheet" : "") +
                   (stream_above == 0 ? ", streamed" : ""));
      ExportTarget target;
      target.fs = DefaultFileSystem();
      target.out = dir.path() + "out" + std::to_string(n++);
      target.spreadsheet = f.spreadsheet;
      std::unique_ptr<ExportSink> sink;
      ASSERT_TRUE(OpenDumpSink(f.format, target, &sink, stream_above).ok());
      const ExportContact anna = Contact("100", "Анна"),
                          nameless = Contact("200", ""),
                          boris = Contact("300", "Борис"),
                          unread = Contact("400", "Вера");
      // Made by the sink.
      for (const ExportContact& c : {anna, nameless}) {
        ASSERT_TRUE(sink->BeginContact(c).ok());
        ASSERT_TRUE(sink->Message(Incoming(c.contact)).ok());
        ASSERT_TRUE(sink->EndContact(Status::OK(), ContactTally()).ok());
      }
      // Made ahead by a maker, as on another thread.
      std::unique_ptr<ContactMaker> maker = sink->NewMaker();
      ASSERT_TRUE(maker->Begin(boris).ok());
      maker->Piece(Incoming(boris.contact));
      std::string made;
      maker->End(ContactTally(), &made);
      ASSERT_TRUE(sink->Made(std::move(maker), std::move(made)).ok());
      ASSERT_TRUE(sink->EndContact(Status::OK(), ContactTally()).ok());
      // Read only part-way: left out.
      ASSERT_TRUE(sink->BeginContact(unread).ok());
      ASSERT_TRUE(sink->Message(Incoming(unread.contact)).ok());
      ASSERT_TRUE(
          sink->EndContact(Status::IOError("400", "gone"), ContactTally())
              .ok());
      ASSERT_TRUE(sink->Finish(Status::OK()).ok());

      const std::string folder = target.out + test::Sep();
      const std::string e = std::string(".") + f.ext;
      EXPECT_EQ(std::vector<std::string>(
                    {".tovalmere-export", "100" + e, "200" + e, "300" + e}),
                test::NamesIn(folder));
      for (const ExportContact& c : {anna, nameless, boris}) {
        const std::string file = test::ReadFile(folder + c.file + e);
        EXPECT_EQ(Written(f.format, c, f.spreadsheet), file) << c.file;
      }
      EXPECT_FALSE(test::Contains(test::ReadFile(folder + "200" + e), "name"));
      EXPECT_TRUE(test::Contains(test::ReadFile(folder + "100" + e), "Анна"));
      EXPECT_TRUE(test::Contains(test::ReadFile(folder + "300" + e), "Борис"));
    }
  }
}

}  // namespace
}  // namespace tovalmere
