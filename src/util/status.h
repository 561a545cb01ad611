// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Status is how the library's routines report what went wrong. It is a small
// value: an OK status carries nothing, any other carries a kind, a subject
// and a detail. The subject says which path failed, on which side of an
// operation (the file read from or the file written to) and at which step,
// so that callers decide on those and never on the text of a message.
// Nothing in the library throws; a Status is the only error channel, and
// only the exports turn it into result codes and report lines.

#ifndef TOVALMERE_UTIL_STATUS_H_
#define TOVALMERE_UTIL_STATUS_H_

#include <string>
#include <utility>

namespace tovalmere {

class Status {
 public:
  enum class Code {
    kOk = 0,
    kNotFound,
    kIOError,
    kNoSpace,
    kInvalid,
    kReadOnly,
    kChanged,
    kNotSupported,
    kExists,
    kBusy
  };

  // Which file of an operation the failure concerns.
  enum class Side {
    kNone,
    kSource,  // a file the operation only reads (a merge's source)
    kTarget,  // the file it changes or makes, and its working file
  };

  // What the operation was doing.
  enum class Step {
    kNone,
    kList,    // listing a folder
    kOpen,    // opening an existing file
    kCheck,   // telling what a file is (its kind, its size)
    kCreate,  // making a working file
    kRead,
    kWrite,    // writing, flushing or closing a written file
    kReplace,  // putting a working file in place
  };

  Status() = default;

  static Status OK() { return Status(); }
  static Status NotFound(const std::string& path, const std::string& detail) {
    return Status(Code::kNotFound, path, detail);
  }
  static Status IOError(const std::string& path, const std::string& detail) {
    return Status(Code::kIOError, path, detail);
  }
  static Status NoSpace(const std::string& path, const std::string& detail) {
    return Status(Code::kNoSpace, path, detail);
  }
  static Status Invalid(const std::string& path, const std::string& detail) {
    return Status(Code::kInvalid, path, detail);
  }
  // A file that refuses to be written because it is marked read-only.
  static Status ReadOnly(const std::string& path, const std::string& detail) {
    return Status(Code::kReadOnly, path, detail);
  }
  // The system cannot do what was asked; nothing was changed.
  static Status NotSupported(const std::string& path,
                             const std::string& detail) {
    return Status(Code::kNotSupported, path, detail);
  }
  // An entry is in the way of a name that had to be free.
  static Status Exists(const std::string& path, const std::string& detail) {
    return Status(Code::kExists, path, detail);
  }
  // A file another program is working on at the moment.
  static Status Busy(const std::string& path, const std::string& detail) {
    return Status(Code::kBusy, path, detail);
  }
  // A file that another program changed while the library worked on it.
  static Status Changed(const std::string& path, const std::string& detail) {
    return Status(Code::kChanged, path, detail);
  }

  bool ok() const { return code_ == Code::kOk; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsIOError() const { return code_ == Code::kIOError; }
  bool IsNoSpace() const { return code_ == Code::kNoSpace; }
  bool IsInvalid() const { return code_ == Code::kInvalid; }
  bool IsReadOnly() const { return code_ == Code::kReadOnly; }
  bool IsChanged() const { return code_ == Code::kChanged; }
  bool IsNotSupported() const { return code_ == Code::kNotSupported; }
  bool IsExists() const { return code_ == Code::kExists; }
  bool IsBusy() const { return code_ == Code::kBusy; }
  Code code() const { return code_; }

  // The subject.
  const std::string& path() const { return path_; }
  Side side() const { return side_; }
  Step step() const { return step_; }
  // What happened, without the path ("file is read-only").
  const std::string& detail() const { return detail_; }

  // The same failure with its side or step told; an OK status stays OK.
  // Where a side or step is already known, the first one told stands: it
  // comes from the layer closest to the failure.
  Status OnSide(Side side) const {
    Status s = *this;
    if (!s.ok() && s.side_ == Side::kNone) s.side_ = side;
    return s;
  }
  Status AtStep(Step step) const {
    Status s = *this;
    if (!s.ok() && s.step_ == Step::kNone) s.step_ = step;
    return s;
  }

  // "OK", or "path: detail".
  std::string ToString() const {
    if (ok()) return "OK";
    return detail_.empty() ? path_ : path_ + ": " + detail_;
  }

 private:
  Status(Code code, const std::string& path, const std::string& detail)
      : code_(code), path_(path), detail_(detail) {}

  Code code_ = Code::kOk;
  Side side_ = Side::kNone;
  Step step_ = Step::kNone;
  std::string path_;
  std::string detail_;
};

// Keeps the first failure of a sequence of steps.
inline void KeepFirstError(Status* first, const Status& next) {
  if (first->ok() && !next.ok()) *first = next;
}

}  // namespace tovalmere

#endif  // TOVALMERE_UTIL_STATUS_H_
