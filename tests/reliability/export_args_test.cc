// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Bad arguments at the C exports, called through the shared library (the
// DLL under Wine) as a host calls them: null and tiny report buffers, a
// capacity far beyond the report, length-prefixed strings of 0 and 255
// bytes held in storage of exactly that size (so that the sanitizers see a
// read past them), and paths to folders, to files that are no histories
// and to a folder of 255 bytes without its separator. None may crash,
// write where it was not asked to, or report success for what did not
// happen.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "testing/fault_sweep.h"
#include "testing/jimm_test_util.h"
#include "testing/test_util.h"
#include "tovalmere.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tovalmere {
namespace {

using test::FolderState;

// The exports, as a host reaches them: on Windows from the DLL by name (its
// names are undecorated, so no import library links them), elsewhere
// linked from the shared library.
struct Exports {
  decltype(&::AddMessage) add_message = nullptr;
  decltype(&::ReNum) renum = nullptr;
  decltype(&::Splicing) splicing = nullptr;
  decltype(&::JimmToQuarn) jimm_to_quarn = nullptr;
};

const Exports& Library() {
  static const Exports exports = [] {
    Exports e;
#ifdef _WIN32
    HMODULE dll = ::LoadLibraryA(TOVALMERE_DLL_PATH);
    if (dll != nullptr) {
      e.add_message = reinterpret_cast<decltype(&::AddMessage)>(
          reinterpret_cast<void*>(::GetProcAddress(dll, "AddMessage")));
      e.renum = reinterpret_cast<decltype(&::ReNum)>(
          reinterpret_cast<void*>(::GetProcAddress(dll, "ReNum")));
      e.splicing = reinterpret_cast<decltype(&::Splicing)>(
          reinterpret_cast<void*>(::GetProcAddress(dll, "Splicing")));
      e.jimm_to_quarn = reinterpret_cast<decltype(&::JimmToQuarn)>(
          reinterpret_cast<void*>(::GetProcAddress(dll, "JimmToQuarn")));
    }
#else
    e.add_message = &::AddMessage;
    e.renum = &::ReNum;
    e.splicing = &::Splicing;
    e.jimm_to_quarn = &::JimmToQuarn;
#endif
    return e;
  }();
  return exports;
}

uint8_t AddMessage(const char* path, uint32_t event_class, int32_t sender,
                   double time, const char* text, uint32_t unused) {
  return Library().add_message(path, event_class, sender, time, text, unused);
}
uint8_t ReNum(const uint8_t* a, const uint8_t* b, const uint8_t* c,
              const uint8_t* d, uint32_t e, uint32_t f) {
  return Library().renum(a, b, c, d, e, f);
}
uint8_t Splicing(const uint8_t* a, const uint8_t* b, const uint8_t* c,
                 const uint8_t* d, uint32_t e, uint32_t f, char* buffer,
                 uint32_t capacity, uint16_t* len) {
  return Library().splicing(a, b, c, d, e, f, buffer, capacity, len);
}
void JimmToQuarn(int32_t owner, const uint8_t* folder, char* buffer,
                 uint32_t capacity, uint16_t* len) {
  Library().jimm_to_quarn(owner, folder, buffer, capacity, len);
}

// A length-prefixed string in heap storage of exactly 1 + its length.
class Prefixed {
 public:
  explicit Prefixed(const std::string& text)
      : bytes_(new uint8_t[1 + text.size()]) {
    EXPECT_LE(text.size(), 255u);
    bytes_[0] = static_cast<uint8_t>(text.size());
    std::memcpy(bytes_.get() + 1, text.data(), text.size());
  }
  const uint8_t* get() const { return bytes_.get(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
};

std::string OneEvent(int32_t sender, double time) {
  return test::RecordBytes({1, sender, time, 4, "ab"});
}

class ExportArgsTest : public ::testing::Test {
 protected:
  ExportArgsTest() : from_(dir_.SubDir("from")), to_(dir_.SubDir("to")) {
    EXPECT_TRUE(Library().add_message && Library().renum &&
                Library().splicing && Library().jimm_to_quarn)
        << "the library's exports";
    test::WriteFile(from_ + "123", OneEvent(123, 39000) + OneEvent(777, 39001));
    test::WriteFile(to_ + "456", OneEvent(456, 39000));
  }

  uint8_t Splice(const std::string& from, const std::string& to, char* buffer,
                 uint32_t capacity, uint16_t* len) {
    Prefixed a(from), b(to), c(""), d(std::string(255, 'u'));
    return Splicing(a.get(), b.get(), c.get(), d.get(), 0, 0, buffer, capacity,
                    len);
  }

  test::TempDir dir_;
  const std::string from_, to_;
};

const char kReport[] = "123 - copied\r\n\r\n";

TEST_F(ExportArgsTest, ReportTriple) {
  const size_t n = std::strlen(kReport);
  struct Case {
    const char* what;
    bool null_buffer;
    uint32_t capacity;
    size_t copied;  // report bytes the buffer receives before its zero
  };
  const Case kCases[] = {
      {"null buffer", true, 100, 0},
      {"null buffer, capacity 0", true, 0, 0},
      {"capacity 0", false, 0, 0},
      {"capacity 1", false, 1, 1},
      {"capacity one short", false, static_cast<uint32_t>(n - 1), n - 1},
      {"capacity just enough", false, static_cast<uint32_t>(n), n},
      {"huge capacity, short report", false, 0xFFFFFFFFu, n},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    test::WriteFolder(dir_.path(), {});
    test::WriteFile(dir_.SubDir("from") + "123", OneEvent(123, 39000));
    dir_.SubDir("to");
    // Room for the report and its zero, then bytes that must stay.
    std::string buffer(n + 1 + 16, '#');
    uint16_t len = 0xBEEF;
    uint8_t r = Splice(from_, to_, c.null_buffer ? nullptr : &buffer[0],
                       c.capacity, &len);
    EXPECT_EQ(TOVALMERE_SPLICING_OK, r);
    EXPECT_EQ(n, len);
    if (c.null_buffer) {
      EXPECT_EQ(std::string(n + 17, '#'), buffer);
    } else {
      EXPECT_EQ(std::string(kReport, c.copied) + '\0' +
                    std::string(n + 16 - c.copied, '#'),
                buffer);
    }

    // The same frame serves JimmToQuarn.
    const std::string jimm = "Not found Jimm files\r\n";
    std::string jbuffer(jimm.size() + 17, '#');
    len = 0xBEEF;
    Prefixed folder(to_);
    JimmToQuarn(777, folder.get(), c.null_buffer ? nullptr : &jbuffer[0],
                c.capacity, &len);
    EXPECT_EQ(jimm.size(), len);
    if (c.null_buffer) {
      EXPECT_EQ(std::string(jimm.size() + 17, '#'), jbuffer);
    } else {
      const size_t copied = std::min<size_t>(c.capacity, jimm.size());
      EXPECT_EQ(jimm.substr(0, copied) + '\0' +
                    std::string(jimm.size() + 16 - copied, '#'),
                jbuffer);
    }
  }
}

TEST_F(ExportArgsTest, LengthBytesOfZeroAnd255) {
  // Nothing of zero bytes is a file: ReNum cannot open it.
  const FolderState before = test::ReadFolder(dir_.path());
  Prefixed empty(""), file(to_ + "456");
  EXPECT_EQ(TOVALMERE_RENUM_NO_FILE,
            ReNum(empty.get(), file.get(), nullptr, nullptr, 0, 0));
  EXPECT_EQ(TOVALMERE_RENUM_NO_FILE,
            ReNum(file.get(), empty.get(), empty.get(), empty.get(), 0, 0));
  // 255 bytes, all of them taken: a path that does not exist.
  std::string long_path = to_ + std::string(255 - to_.size(), '7');
  ASSERT_EQ(255u, long_path.size());
  Prefixed full(long_path);
  EXPECT_EQ(TOVALMERE_RENUM_NO_FILE,
            ReNum(full.get(), file.get(), full.get(), full.get(), 0, 0));
  EXPECT_EQ(TOVALMERE_RENUM_NO_FILE,
            ReNum(file.get(), full.get(), nullptr, nullptr, 0, 0));
  EXPECT_EQ("", test::OldOrNew(before, before, test::ReadFolder(dir_.path())));

  // Unused strings of 255 bytes are copied and dropped (Splice passes one).
  char buffer[64];
  uint16_t len = 0;
  EXPECT_EQ(TOVALMERE_SPLICING_OK,
            Splice(from_, to_, buffer, sizeof buffer - 1, &len));
  EXPECT_STREQ(kReport, buffer);
}

TEST_F(ExportArgsTest, PathsToFoldersAndToFilesThatAreNoHistories) {
  test::WriteFile(dir_.File("text"), "a text file, no history");
  test::WriteFile(dir_.File("789"), "ab");  // shorter than a kind
  const FolderState before = test::ReadFolder(dir_.path());
  const std::string folder = to_.substr(0, to_.size() - 1);  // no separator

  for (const std::string& path :
       {folder, dir_.File("text"), dir_.File("789")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(TOVALMERE_ADD_NOT_HISTORY,
              AddMessage(path.c_str(), 1, 777, 39002, "x", 0));
  }
  // With its separator a folder is no entry to Windows' existence test, and
  // a history cannot be begun under its name.
  const uint8_t r = AddMessage(to_.c_str(), 1, 777, 39002, "x", 0);
  EXPECT_TRUE(r == TOVALMERE_ADD_NOT_HISTORY || r == TOVALMERE_ADD_FAILED)
      << +r;
  Prefixed good(from_ + "123");
  for (const std::string& path : {to_, folder, dir_.File("789")}) {
    SCOPED_TRACE(path);
    Prefixed p(path);
    EXPECT_EQ(TOVALMERE_RENUM_NO_FILE,
              ReNum(p.get(), good.get(), nullptr, nullptr, 0, 0));
    EXPECT_EQ(TOVALMERE_RENUM_NO_FILE,
              ReNum(good.get(), p.get(), nullptr, nullptr, 0, 0));
  }
  // A file of another kind: nothing changes, as for a protected history.
  Prefixed text(dir_.File("text"));
  EXPECT_EQ(TOVALMERE_RENUM_OK,
            ReNum(good.get(), text.get(), nullptr, nullptr, 0, 0));
  EXPECT_EQ(TOVALMERE_RENUM_OK,
            ReNum(text.get(), good.get(), nullptr, nullptr, 0, 0));

  // Files where folders belong.
  char buffer[64] = "untouched";
  uint16_t len = 0xBEEF;
  EXPECT_EQ(TOVALMERE_SPLICING_NO_SOURCE,
            Splice(dir_.File("text"), to_, buffer, 63, &len));
  EXPECT_EQ(TOVALMERE_SPLICING_NO_TARGET,
            Splice(from_, dir_.File("text"), buffer, 63, &len));
  EXPECT_STREQ("untouched", buffer);
  EXPECT_EQ(0xBEEF, len);
  Prefixed jimm_file(dir_.File("text"));
  JimmToQuarn(777, jimm_file.get(), buffer, 63, &len);
  EXPECT_STREQ("Not found Jimm files\r\n", buffer);

  EXPECT_EQ("", test::OldOrNew(before, before, test::ReadFolder(dir_.path())));
}

TEST_F(ExportArgsTest, FolderOf255BytesWithoutSeparator) {
  // A folder whose path is exactly 255 bytes: there is no room for the
  // separator, so file names are joined to it without one and name no
  // file in it. Nothing may be written, in it or beside it. (A longer file
  // name in it would pass the 259 characters of a Windows path.)
  std::string name(255 - dir_.path().size(), 'f');
  const std::string long_folder = dir_.SubDir(name);
  ASSERT_EQ(256u, long_folder.size());
  test::WriteFile(long_folder + "123", OneEvent(123, 39000));
  Prefixed jimm_folder_text(long_folder.substr(0, 255));
  const FolderState before = test::ReadFolder(dir_.path());

  char buffer[128];
  uint16_t len = 0;
  const uint8_t r = Splice(long_folder.substr(0, 255), to_, buffer, 127, &len);
  EXPECT_EQ(TOVALMERE_SPLICING_NO_HISTORY, r) << buffer;
  // POSIX lists the folder itself, whose "123" then names no file beside
  // it: an entry that cannot be opened is reported. Windows takes the
  // folder's name as the beginning of names in its parent and finds none.
  EXPECT_STREQ(test::IsWindowsBuild()
                   ? "\r\n"
                   : "123 - error: cannot open source\r\n\r\n",
               buffer);

  JimmToQuarn(777, jimm_folder_text.get(), buffer, 127, &len);
  EXPECT_STREQ("Not found Jimm files\r\n", buffer);
  EXPECT_EQ("", test::OldOrNew(before, before, test::ReadFolder(dir_.path())));
}

// Hosts name files in the ANSI code page (1252 under the tests' Wine; on
// Linux the bytes are used as they are). Names outside ASCII reach their
// folders and files through every export, and a report names them in the
// bytes the host gave.
TEST_F(ExportArgsTest, NamesOutsideAsciiInTheHostsCodePage) {
  const std::string from = dir_.SubDir("Zo\xEB");     // Zoë
  const std::string to = dir_.SubDir("Verl\xE4ufe");  // Verläufe
  const std::string jimm = dir_.SubDir("J\xFCrgen");  // Jürgen
  test::WriteFile(from + "123", OneEvent(123, 39000) + OneEvent(777, 39001));
  test::WriteFile(to + "123", OneEvent(123, 39000));
  test::JimmRecord r;
  r.number = 1;
  r.direction = 1;
  r.message = "hi";
  r.date = "05.03.2008 14:30:15";
  test::WriteFile(jimm + "\xC4rger_555", test::JimmFileBytes("555", {r}));

  char buffer[256];
  uint16_t len = 0;
  EXPECT_EQ(TOVALMERE_SPLICING_OK,
            Splice(from, to, buffer, sizeof(buffer), &len));
  EXPECT_EQ("123 - add messages: 1; filtered messages: 1\r\n\r\n",
            std::string(buffer));
  EXPECT_EQ(OneEvent(123, 39000) + OneEvent(777, 39001),
            test::ReadFile(to + "123"));

  Prefixed folder(jimm);
  JimmToQuarn(42, folder.get(), buffer, sizeof(buffer), &len);
  EXPECT_EQ("Find files: 1\r\n\xC4rger_555 - convert in 555\r\n",
            std::string(buffer));
  EXPECT_EQ(len, std::strlen(buffer));
  ASSERT_TRUE(test::FileExists(jimm + "555"));

  EXPECT_EQ(TOVALMERE_ADD_OK,
            AddMessage((jimm + "555").c_str(), 1, 555, 39600, "x\xE9", 0));
  // Contact 555's two messages folded into 123's two.
  const std::string merged = test::ReadFile(to + "123");
  Prefixed a(jimm + "555"), b(to + "123");
  EXPECT_EQ(TOVALMERE_RENUM_OK,
            ReNum(a.get(), b.get(), nullptr, nullptr, 0, 0));
  EXPECT_EQ(merged.size() + test::ReadFile(jimm + "555").size(),
            test::ReadFile(to + "123").size());
}

}  // namespace
}  // namespace tovalmere
