// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/dump_sinks.h"

#include "export/output_folder.h"

namespace tovalmere {

namespace {

class DumpSink final : public ExportSink {
 public:
  DumpSink(DumpFormat format, const ExportTarget& target,
           const std::string& folder)
      : format_(format), target_(target), folder_(folder) {}

  Status BeginContact(const ExportContact& contact) override {
    file_.reset(new OutputFile(
        target_.fs, folder_ + contact.file +
                        (format_ == DumpFormat::kJson ? ".json" : ".csv")));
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
    } else {
      file_->Discard();
    }
    file_.reset();
    return s;
  }

  Status Finish(const Status&) override {
    writer_.reset();
    file_.reset();  // discards a file not committed
    return Status::OK();
  }

 private:
  DumpFormat format_;
  ExportTarget target_;
  std::string folder_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<DumpWriter> writer_;
};

}  // namespace

Status OpenDumpSink(DumpFormat format, const ExportTarget& target,
                    std::unique_ptr<ExportSink>* sink) {
  std::string folder;
  Status s = PrepareOutputFolder(target.fs, target.out,
                                 format == DumpFormat::kJson ? "json" : "csv",
                                 &folder);
  if (!s.ok()) return s;
  sink->reset(new DumpSink(format, target, folder));
  return Status::OK();
}

}  // namespace tovalmere
