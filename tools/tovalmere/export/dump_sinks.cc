// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/dump_sinks.h"

#include "export/output_folder.h"
#include "export/staged_folder.h"
#include "text/ole_date.h"

namespace tovalmere {

namespace {

class DumpSink final : public ExportSink {
 public:
  DumpSink(DumpFormat format, const ExportTarget& target)
      : format_(format),
        target_(target),
        folder_(target.fs, target.out, FormatName(format),
                /*carry_over=*/true) {}

  static const char* FormatName(DumpFormat format) {
    return format == DumpFormat::kJson ? "json" : "csv";
  }

  Status Open() { return folder_.Open(); }

  Status BeginContact(const ExportContact& contact) override {
    name_ = contact.file + (format_ == DumpFormat::kJson ? ".json" : ".csv");
    file_.reset(new OutputFile(target_.fs, folder_.working_folder() + name_));
    Status s = file_->Create();
    if (!s.ok()) return s;
    writer_ = NewDumpWriter(format_, file_->stream());
    writer_->Begin();
    return Status::OK();
  }

  Status Message(const WalkPiece& piece) override {
    writer_->Write(piece);
    return file_->status();
  }

  Status EndContact(const Status& read, const ContactTally&) override {
    writer_->End();
    writer_.reset();
    Status s;
    if (read.ok()) {
      s = file_->Commit();
      if (s.ok()) folder_.Written(name_);
    } else {
      file_->Discard();
    }
    file_.reset();
    return s;
  }

  // The folder takes OUT's place only when the export went through.
  Status Finish(const Status& outcome) override {
    writer_.reset();
    file_.reset();  // discards a file not committed
    if (!outcome.ok()) {
      folder_.Abandon();
      return Status::OK();
    }
    return folder_.Commit();
  }

 private:
  DumpFormat format_;
  ExportTarget target_;
  StagedFolder folder_;
  std::string name_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<DumpWriter> writer_;
};

}  // namespace

Status OpenDumpSink(DumpFormat format, const ExportTarget& target,
                    std::unique_ptr<ExportSink>* sink) {
  Status s = CheckOutputFolder(target.fs, target.out,
                               format == DumpFormat::kJson ? "json" : "csv");
  if (!s.ok()) return s;
  std::unique_ptr<DumpSink> made(new DumpSink(format, target));
  s = made->Open();
  if (s.ok()) *sink = std::move(made);
  return s;
}

}  // namespace tovalmere
