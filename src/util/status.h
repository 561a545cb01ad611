// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Status is how the library's routines report what went wrong. It is a small
// value: an OK status carries nothing, any other carries a kind and a message
// ("path: what happened"). Nothing in the library throws; a Status is the only
// error channel, and the exports turn it into their result codes.

#ifndef TOVALMERE_UTIL_STATUS_H_
#define TOVALMERE_UTIL_STATUS_H_

#include <string>
#include <utility>

namespace tovalmere {

class Status {
 public:
  enum class Code { kOk = 0, kNotFound, kIOError, kNoSpace, kInvalid };

  Status() = default;

  static Status OK() { return Status(); }
  static Status NotFound(const std::string& what, const std::string& why) {
    return Status(Code::kNotFound, what, why);
  }
  static Status IOError(const std::string& what, const std::string& why) {
    return Status(Code::kIOError, what, why);
  }
  static Status NoSpace(const std::string& what, const std::string& why) {
    return Status(Code::kNoSpace, what, why);
  }
  static Status Invalid(const std::string& what, const std::string& why) {
    return Status(Code::kInvalid, what, why);
  }

  bool ok() const { return code_ == Code::kOk; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsIOError() const { return code_ == Code::kIOError; }
  bool IsNoSpace() const { return code_ == Code::kNoSpace; }
  Code code() const { return code_; }
  const std::string& message() const { return message_; }

  // "OK", or "what: why".
  std::string ToString() const { return ok() ? "OK" : message_; }

 private:
  Status(Code code, const std::string& what, const std::string& why)
      : code_(code), message_(why.empty() ? what : what + ": " + why) {}

  Code code_ = Code::kOk;
  std::string message_;
};

// Keeps the first failure of a sequence of steps.
inline void KeepFirstError(Status* first, const Status& next) {
  if (first->ok() && !next.ok()) *first = next;
}

}  // namespace tovalmere

#endif  // TOVALMERE_UTIL_STATUS_H_
