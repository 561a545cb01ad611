// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/dump_sinks.h"

#include <exception>
#include <new>

#include "export/output_folder.h"
#include "export/staged_folder.h"

namespace tovalmere {

namespace {

const char* FormatName(DumpFormat format) {
  switch (format) {
    case DumpFormat::kJson:
      return "json";
    case DumpFormat::kCsv:
      return "csv";
    case DumpFormat::kTxt:
      return "txt";
    case DumpFormat::kText:
      break;
  }
  return "text";
}

// One contact's file, made in memory.
class DumpMaker final : public ContactMaker {
 public:
  DumpMaker(DumpFormat format, bool spreadsheet)
      : format_(format), spreadsheet_(spreadsheet) {}

  Status Begin(const ExportContact& contact) override {
    name_ = contact.file + "." + FormatName(format_);
    path_ = contact.path;
    DumpStyle style;
    style.contact = contact.file;
    style.name = contact.name;
    style.spreadsheet = spreadsheet_;
    // A record takes about what it takes in the history, and a half more.
    if (contact.bytes > 0 && contact.bytes < (int64_t{1} << 30))
      bytes_.reserve(static_cast<size_t>(contact.bytes) * 3 / 2 + 256);
    writer_ = NewDumpWriter(format_, &bytes_, style);
    writer_->Begin();
    return Status::OK();
  }

  void Piece(const WalkPiece& piece) override {
    if (!status_.ok()) return;
    try {
      writer_->Write(piece);
    } catch (const std::bad_alloc&) {
      status_ = Status::IOError(path_, "out of memory");
    } catch (const std::exception& e) {
      status_ = Status::IOError(path_, e.what());
    }
  }

  void End(const ContactTally&, std::string* made) override {
    ended_ = true;
    if (!status_.ok()) return;
    try {
      writer_->End();
      writer_.reset();
      if (made->empty()) {
        made->swap(bytes_);
      } else {
        made->append(bytes_);
      }
      std::string().swap(bytes_);
    } catch (const std::bad_alloc&) {
      status_ = Status::IOError(path_, "out of memory");
    }
  }

  bool ended() const { return ended_; }
  const Status& status() const { return status_; }
  const std::string& name() const { return name_; }  // in the folder

 private:
  DumpFormat format_;
  bool spreadsheet_;
  std::string name_;
  std::string path_;
  std::string bytes_;
  std::unique_ptr<DumpWriter> writer_;
  Status status_;
  bool ended_ = false;
};

class DumpSink final : public ExportSink {
 public:
  DumpSink(DumpFormat format, const ExportTarget& target)
      : format_(format),
        spreadsheet_(target.spreadsheet),
        folder_(target.fs, target.out, FormatName(format),
                /*carry_over=*/true) {}

  Status Open() { return folder_.Open(); }

  std::unique_ptr<ContactMaker> NewMaker() const override {
    return std::unique_ptr<ContactMaker>(new DumpMaker(format_, spreadsheet_));
  }

  Status BeginContact(const ExportContact& contact) override {
    std::unique_ptr<ContactMaker> maker = NewMaker();
    Status s = maker->Begin(contact);
    if (!s.ok()) return s;
    return Made(std::move(maker), std::string());
  }

  Status Made(std::unique_ptr<ContactMaker> maker, std::string made) override {
    current_.reset(static_cast<DumpMaker*>(maker.release()));  // ours
    made_ = std::move(made);
    return Status::OK();
  }

  Status Message(const WalkPiece& piece) override {
    current_->Piece(piece);
    return current_->status();
  }

  // A contact read to its end takes its name in the working folder; one
  // read only part-way is left out, and the earlier export's file of it is
  // carried over.
  Status EndContact(const Status& read, const ContactTally& tally) override {
    if (current_ == nullptr)
      return Status::Invalid("export", "EndContact without BeginContact");
    std::unique_ptr<DumpMaker> maker = std::move(current_);
    std::string made = std::move(made_);
    made_.clear();
    if (!read.ok()) return Status::OK();
    if (!maker->ended()) maker->End(tally, &made);
    Status s = maker->status();
    if (s.ok()) s = folder_.WriteFile(maker->name(), made);
    return s;
  }

  // The folder takes OUT's place only when the export went through.
  Status Finish(const Status& outcome) override {
    current_.reset();
    if (!outcome.ok()) {
      folder_.Abandon();
      return Status::OK();
    }
    Status s = folder_.Commit();
    if (!s.ok()) folder_.Abandon();
    return s;
  }

 private:
  DumpFormat format_;
  bool spreadsheet_;
  StagedFolder folder_;
  std::unique_ptr<DumpMaker> current_;  // of the contact under way
  std::string made_;                    // what current_ made, if it did
};

}  // namespace

Status OpenDumpSink(DumpFormat format, const ExportTarget& target,
                    std::unique_ptr<ExportSink>* sink) {
  Status s = CheckOutputFolder(target.fs, target.out, FormatName(format));
  if (!s.ok()) return s;
  std::unique_ptr<DumpSink> made(new DumpSink(format, target));
  s = made->Open();
  if (s.ok()) *sink = std::move(made);
  return s;
}

}  // namespace tovalmere
