// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/dump_sinks.h"

#include <exception>
#include <new>
#include <ostream>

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

// One contact's file, made in memory, or for a large history written to
// the working folder as it goes.
class DumpMaker final : public ContactMaker {
 public:
  DumpMaker(DumpFormat format, bool spreadsheet, const ContactNames* names,
            FileSystem* fs, const std::string& folder, int64_t stream_above)
      : format_(format),
        spreadsheet_(spreadsheet),
        names_(names),
        fs_(fs),
        folder_(folder),
        stream_above_(stream_above) {}

  Status Begin(const ExportContact& contact) override {
    name_ = contact.file + "." + FormatName(format_);
    path_ = contact.path;
    DumpStyle style;
    style.contact = contact.file;
    style.name = contact.name;
    style.spreadsheet = spreadsheet_;
    style.names = names_;
    if (contact.bytes > stream_above_) {
      file_.reset(new OutputFile(fs_, folder_ + name_));
      status_ = file_->Create();
      if (!status_.ok()) return status_;
    } else if (contact.bytes > 0) {
      // A record takes about what it takes in the history, and a half more.
      bytes_.reserve(static_cast<size_t>(contact.bytes) * 3 / 2 + 256);
    }
    writer_ = NewDumpWriter(format_, &bytes_, style);
    writer_->Begin();
    return Status::OK();
  }

  void Piece(const WalkPiece& piece) override {
    if (!status_.ok()) return;
    try {
      writer_->Write(piece);
      if (file_ != nullptr && bytes_.size() >= (size_t{1} << 20)) Flush();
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
      if (file_ != nullptr) {
        Flush();
        if (status_.ok()) status_ = file_->Commit();
        file_.reset();
        streamed_ = true;
      } else if (made->empty()) {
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
  // End wrote the file under its name, durable; else its bytes are in made.
  bool streamed() const { return streamed_; }
  const Status& status() const { return status_; }
  const std::string& name() const { return name_; }  // in the folder

 private:
  void Flush() {
    file_->stream()->write(bytes_.data(),
                           static_cast<std::streamsize>(bytes_.size()));
    bytes_.clear();
    if (status_.ok()) status_ = file_->status();
  }

  DumpFormat format_;
  bool spreadsheet_;
  const ContactNames* names_;  // the sink's; null: none
  FileSystem* fs_;
  std::string folder_;  // the working folder, with its separator
  int64_t stream_above_;
  std::string name_;
  std::string path_;
  std::string bytes_;
  std::unique_ptr<DumpWriter> writer_;
  std::unique_ptr<OutputFile> file_;  // removed unless committed
  Status status_;
  bool ended_ = false;
  bool streamed_ = false;
};

class DumpSink final : public ExportSink {
 public:
  DumpSink(DumpFormat format, const ExportTarget& target, int64_t stream_above)
      : format_(format),
        spreadsheet_(target.spreadsheet),
        names_(target.names),
        fs_(target.fs),
        stream_above_(stream_above),
        folder_(target.fs, target.out, FormatName(format),
                /*carry_over=*/true) {}

  Status Open() { return folder_.Open(); }

  std::unique_ptr<ContactMaker> NewMaker() const override {
    return std::unique_ptr<ContactMaker>(new DumpMaker(
        format_, spreadsheet_, names_.get(), fs_, folder_.working_folder(), stream_above_));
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
    if (!s.ok()) return s;
    if (maker->streamed()) {
      folder_.Written(maker->name());
      return s;
    }
    return folder_.WriteFile(maker->name(), made);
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
  std::shared_ptr<const ContactNames> names_;
  FileSystem* fs_;
  int64_t stream_above_;
  StagedFolder folder_;
  std::unique_ptr<DumpMaker> current_;  // of the contact under way
  std::string made_;                    // what current_ made, if it did
};

}  // namespace

Status OpenDumpSink(DumpFormat format, const ExportTarget& target,
                    std::unique_ptr<ExportSink>* sink, int64_t stream_above) {
  Status s = CheckOutputFolder(target.fs, target.out, FormatName(format));
  if (!s.ok()) return s;
  std::unique_ptr<DumpSink> made(new DumpSink(format, target, stream_above));
  s = made->Open();
  if (s.ok()) *sink = std::move(made);
  return s;
}

}  // namespace tovalmere
