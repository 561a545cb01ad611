// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "platform/file_system.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#endif

#include "gtest/gtest.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::TempDir;

// Each refusal is tested in all three modes, because the answer can depend on the mode: a plain
// POSIX open of a folder fails for writing but succeeds for reading.
const Access kAllAccess[] = {Access::kRead, Access::kWrite, Access::kReadWrite};

const char* AccessName(Access a) {
  return a == Access::kRead    ? "read"
         : a == Access::kWrite ? "write"
                               : "read-write";
}

// The packed MS-DOS date and time of a local wall-clock time.
int32_t Packed(int y, int mo, int d, int h, int mi, int s) {
  // The year counts from 1980 in the top seven bits, then come four bits of month and five of day.
  // 2001-02-03 gives (21 << 9) | (2 << 5) | 3 = 0x2A43. Years outside 1980 to 2107 do not fit.
  uint32_t date = static_cast<uint32_t>(((y - 1980) << 9) | (mo << 5) | d);
  // Seconds are stored halved, so 04:05:07 gives (4 << 11) | (5 << 5) | 3 = 0x20A3, the same word
  // as 04:05:06.
  uint32_t time = static_cast<uint32_t>((h << 11) | (mi << 5) | (s / 2));
  // The words are joined unsigned because from 2044 on the date word has its top bit set, and
  // shifting that into the sign bit of a signed value would be wrong. Such stamps come out as
  // negative numbers.
  return static_cast<int32_t>((date << 16) | time);
}

// Sets the last-write time of path to a local wall-clock time.
bool SetLocalWriteTime(const std::string& path, int y, int mo, int d, int h,
                       int mi, int s) {
#ifdef _WIN32
  // Zeroing the struct also sets the milliseconds to 0; the day of the week may stay 0, since the
  // conversion ignores it.
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(y);
  local.wMonth = static_cast<WORD>(mo);
  local.wDay = static_cast<WORD>(d);
  local.wHour = static_cast<WORD>(h);
  local.wMinute = static_cast<WORD>(mi);
  local.wSecond = static_cast<WORD>(s);
  // Windows turns file times into local time with today's offset from UTC,
  // whatever the offset was on that date, so the way back uses today's too.
  FILETIME local_ft, ft;
  // The first call only changes the format and the second shifts from local time to UTC. A date
  // that either rejects ends the helper before the file is opened.
  if (!SystemTimeToFileTime(&local, &local_ft) ||
      !LocalFileTimeToFileTime(&local_ft, &ft)) {
    return false;
  }
  // The right to write attributes is all SetFileTime needs, and OPEN_EXISTING keeps a mistyped
  // path from creating a file.
  HANDLE h_file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h_file == INVALID_HANDLE_VALUE) return false;
  // The null arguments leave creation and last-access time as they are. The result is kept in ok
  // so that the handle is closed after a failure too.
  bool ok = SetFileTime(h_file, nullptr, nullptr, &ft) != 0;
  CloseHandle(h_file);
  return ok;
#else
  struct tm tm = {};
  // struct tm counts years from 1900 and months from 0, so February 2001 is stored as 101 and 1.
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A negative value makes mktime work out whether daylight saving applied on that date. With 0, a
  // July time would land an hour off in a zone that has summer time.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  // mktime reports failure as -1, which is also the second just before the epoch, so that one
  // second cannot be set here. The earliest time the tests ask for is in June 1970.
  if (t == static_cast<time_t>(-1)) return false;
  // The first entry is the access time and the second the last write; both get whole seconds with
  // no nanoseconds.
  struct timespec times[2] = {{t, 0}, {t, 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
#endif
}

// Tests act through fs_ but mostly prepare and inspect files with the test:: helpers, so a mistake
// in the layer is not hidden by reading back through the same layer. gtest builds a new fixture,
// and with it a new dir_, for each test.
class FileSystemTest : public ::testing::Test {
 protected:
  // Opens path, failing the test when it cannot.
  std::unique_ptr<RawFile> MustOpen(const std::string& path, Access access) {
    // A failed EXPECT does not end the test and the result is then null, so callers check it with
    // ASSERT_NE before use. ASSERT macros cannot be used here because the function returns a
    // value.
    std::unique_ptr<RawFile> f;
    Status s = fs_->OpenExisting(path, access, Share::kReadWrite, &f);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return f;
  }

  // The file's stamp, or the failure.
  Status StampOf(const std::string& path, int32_t* stamp) {
    std::unique_ptr<RawFile> f;
    Status s = fs_->OpenExisting(path, Access::kRead, Share::kReadWrite, &f);
    if (!s.ok()) return s;
    s = f->DosTime(stamp);
    // The file is closed even when DosTime failed, and an error from closing counts as a failure
    // of the whole helper.
    KeepFirstError(&s, f->Close());
    return s;
  }

  FileSystem* fs_ = DefaultFileSystem();
  TempDir dir_;
};

TEST_F(FileSystemTest, OpenRefusesWhatIsNotAnExistingFile) {
  test::WriteFile(dir_.File("file"), "x");
  std::string folder = dir_.SubDir("folder");
  struct Case {
    const char* what;
    std::string path;
    bool not_found;
  };
  // The flag separates a path where nothing exists from one that holds the wrong kind of entry;
  // both must fail, but only the first as NotFound. SubDir returns a path with a trailing
  // separator, so the folder is tried with and without it.
  std::vector<Case> cases = {
      {"missing file", dir_.File("missing"), true},
      {"file in a missing folder", dir_.File("nowhere") + test::Sep() + "x",
       true},
      {"folder", folder.substr(0, folder.size() - 1), false},
      {"folder with separator", folder, false},
  };
#ifdef _WIN32
  cases.push_back({"device", "NUL", false});
#else
  // POSIX reports a path that runs through a regular file with ENOTDIR, not ENOENT, so the layer
  // has to map both to NotFound.
  cases.push_back({"path through a file", dir_.File("file") + "/x", true});
  cases.push_back({"device", "/dev/null", false});
  // Opening a FIFO with no other end would wait forever.
  ASSERT_EQ(0, mkfifo(dir_.File("fifo").c_str(), 0666));
  cases.push_back({"fifo", dir_.File("fifo"), false});
#endif
  for (const Case& c : cases) {
    for (Access access : kAllAccess) {
      SCOPED_TRACE(std::string(c.what) + ", " + AccessName(access));
      std::unique_ptr<RawFile> f;
      Status s = fs_->OpenExisting(c.path, access, Share::kReadWrite, &f);
      EXPECT_FALSE(s.ok());
      EXPECT_EQ(c.not_found, s.IsNotFound()) << s.ToString();
      EXPECT_EQ(nullptr, f);
    }
  }
}

TEST_F(FileSystemTest, ReadOnlyFileCanOnlyBeRead) {
  if (test::ReadOnlyIsIgnoredByHost(dir_)) {
    GTEST_SKIP() << "this host lets the process write read-only files";
  }
  const std::string path = dir_.File("ro");
  test::WriteFile(path, "kept");
  // The content has to be written first, as the file refuses writing from here on.
  test::MakeReadOnly(path);

  for (Access access : {Access::kWrite, Access::kReadWrite}) {
    std::unique_ptr<RawFile> f;
    Status s = fs_->OpenExisting(path, access, Share::kReadWrite, &f);
    EXPECT_TRUE(s.IsReadOnly()) << AccessName(access) << ": " << s.ToString();
    EXPECT_EQ(nullptr, f);
  }
  std::unique_ptr<RawFile> created;
  EXPECT_FALSE(fs_->Create(path, &created).ok());
  EXPECT_EQ(nullptr, created);
  test::WriteFile(dir_.File("src"), "other bytes");
  EXPECT_FALSE(fs_->Copy(dir_.File("src"), path).ok());
  // Checked after both the Create and the Copy: had either emptied the file before noticing that
  // it is read-only, "kept" would be gone.
  EXPECT_EQ("kept", test::ReadFile(path));

  std::unique_ptr<RawFile> f = MustOpen(path, Access::kRead);
  ASSERT_NE(nullptr, f);
  // The buffer is larger than the four bytes in the file, so the read also shows that a short
  // count at the end is not an error.
  char buf[8];
  size_t got = 0;
  ASSERT_TRUE(f->Read(buf, sizeof(buf), &got).ok());
  EXPECT_EQ("kept", std::string(buf, got));
  EXPECT_TRUE(f->Close().ok());
}

TEST_F(FileSystemTest, CreateStartsEmptyOverAnOldFile) {
  const std::string path = dir_.File("f");
  test::WriteFile(path, "old content, longer than the new");
  std::unique_ptr<RawFile> f;
  ASSERT_TRUE(fs_->Create(path, &f).ok());
  // Starting from 99 makes sure that a Size which succeeds without storing anything is not taken
  // for an empty file.
  uint64_t size = 99;
  ASSERT_TRUE(f->Size(&size).ok());
  EXPECT_EQ(0u, size);
  // Three bytes over a longer file show whether the old content was dropped. If it were not, the
  // file would read "new content, longer than the new".
  ASSERT_TRUE(f->Write("new", 3).ok());
  ASSERT_TRUE(f->Sync().ok());
  ASSERT_TRUE(f->Close().ok());
  EXPECT_EQ("new", test::ReadFile(path));

  std::unique_ptr<RawFile> g;
  // SubDir makes the folder here, and the next Create tries the same folder without its separator.
  // Neither attempt may remove it, and g must still be null after all three failures.
  EXPECT_FALSE(fs_->Create(dir_.SubDir("folder"), &g).ok());
  std::string folder = dir_.path() + "folder";
  EXPECT_FALSE(fs_->Create(folder, &g).ok());
  EXPECT_TRUE(test::FileExists(folder));
  Status s = fs_->Create(dir_.File("nowhere") + test::Sep() + "f", &g);
  EXPECT_TRUE(s.IsNotFound()) << s.ToString();
  EXPECT_EQ(nullptr, g);
}

TEST_F(FileSystemTest, ReadWriteSeekAndSize) {
  const std::string path = dir_.File("f");
  std::string data(100000, '\0');
  // The i / 251 term breaks the 256-byte period that i * 7 alone would have: byte 0 is 0 but byte
  // 256 is 1. A block read from or written to a wrong offset therefore shows up as a mismatch.
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7 + i / 251);

  std::unique_ptr<RawFile> f;
  ASSERT_TRUE(fs_->Create(path, &f).ok());
  ASSERT_TRUE(f->Write(data.data(), data.size()).ok());
  uint64_t size = 0;
  ASSERT_TRUE(f->Size(&size).ok());
  EXPECT_EQ(data.size(), size);

  std::string back(data.size(), '\0');
  size_t got = 0;
  // Reading and writing share one position, which stands at the end after the Write, so without
  // this Seek the Read would return nothing.
  ASSERT_TRUE(f->Seek(0).ok());
  ASSERT_TRUE(f->Read(&back[0], back.size(), &got).ok());
  EXPECT_EQ(data.size(), got);
  EXPECT_TRUE(back == data);

  // Overwriting in the middle leaves the size alone.
  ASSERT_TRUE(f->Seek(10).ok());
  ASSERT_TRUE(f->Write("XYZ", 3).ok());
  // From here on data mirrors each change made to the file, so it is always what the file should
  // hold.
  data.replace(10, 3, "XYZ");
  ASSERT_TRUE(f->Size(&size).ok());
  EXPECT_EQ(data.size(), size);
  ASSERT_TRUE(f->Close().ok());

  f = MustOpen(path, Access::kReadWrite);
  ASSERT_NE(nullptr, f);
  char buf[100];
  // Bytes 8 to 15 take in the overwritten bytes 10 to 12 and untouched ones on both sides.
  ASSERT_TRUE(f->Seek(8).ok());
  ASSERT_TRUE(f->Read(buf, 8, &got).ok());
  EXPECT_EQ(data.substr(8, 8), std::string(buf, got));
  // Reading across the end gives what is there; at the end, nothing.
  ASSERT_TRUE(f->Seek(data.size() - 10).ok());
  // Only 10 bytes are left for a buffer of 100, so got must be 10, and the next Read, starting at
  // the end, must give 0.
  ASSERT_TRUE(f->Read(buf, sizeof(buf), &got).ok());
  EXPECT_EQ(data.substr(data.size() - 10), std::string(buf, got));
  ASSERT_TRUE(f->Read(buf, sizeof(buf), &got).ok());
  EXPECT_EQ(0u, got);
  // Moving past the end is allowed and does not lengthen the file; a Read there behaves as one at
  // the end.
  ASSERT_TRUE(f->Seek(data.size() + 1000).ok());
  ASSERT_TRUE(f->Read(buf, sizeof(buf), &got).ok());
  EXPECT_EQ(0u, got);

  // Cutting the file back leaves the position where it was; the bytes
  // kept are the same, and their overwrite is made durable.
  ASSERT_TRUE(f->Seek(20).ok());
  // The position is 20 before the cut, so the "ab" written next must land on bytes 20 and 21 and
  // the size stay 50. Had the cut moved the position to its new end, the Write would have made the
  // file 52 bytes long.
  ASSERT_TRUE(f->Truncate(50).ok());
  data.resize(50);
  ASSERT_TRUE(f->Size(&size).ok());
  EXPECT_EQ(50u, size);
  ASSERT_TRUE(f->Write("ab", 2).ok());
  data.replace(20, 2, "ab");
  ASSERT_TRUE(f->SyncData().ok());
  ASSERT_TRUE(f->Close().ok());

  // Close releases the handle but the object lives on, so later calls must return errors, a second
  // Close included. The comparison at the end proves that neither the late Write nor the late
  // Truncate reached the file.
  EXPECT_FALSE(f->Read(buf, 1, &got).ok());
  EXPECT_FALSE(f->Write("x", 1).ok());
  EXPECT_FALSE(f->Truncate(0).ok());
  EXPECT_FALSE(f->Close().ok());
  EXPECT_TRUE(test::ReadFile(path) == data);
}

TEST_F(FileSystemTest, IdentityTellsTheFileNotTheName) {
  const std::string a = dir_.File("a"), b = dir_.File("b"),
                    c = dir_.File("c"), other = dir_.File("other");
  test::WriteFile(a, "same bytes");
  FileIdentity ia, ib, ic, open;
  ASSERT_TRUE(fs_->Identity(a, &ia).ok());
#ifndef _WIN32
  EXPECT_NE(ia.index, 0u);
#else
  // Windows tells a name's file by size and time alone: its index needs
  // the file opened, which would stand in the way of other programs.
  EXPECT_EQ(ia.index, 0u);
#endif
  EXPECT_EQ(ia.size, 10u);
  {
    std::unique_ptr<RawFile> f = MustOpen(a, Access::kRead);
    ASSERT_TRUE(f->Identity(&open).ok());
    EXPECT_TRUE(open == ia);
  }
  // Second names, made durable at once or by the folder's sync: one file.
  ASSERT_TRUE(fs_->KeepAs(a, b).ok());
  ASSERT_TRUE(fs_->KeepAsUnsynced(a, c).ok());
  ASSERT_TRUE(fs_->SyncFolder(dir_.path()).ok());
  ASSERT_TRUE(fs_->Identity(b, &ib).ok());
  ASSERT_TRUE(fs_->Identity(c, &ic).ok());
  EXPECT_TRUE(ib == ia);
  EXPECT_TRUE(ic == ia);
  EXPECT_EQ(test::ReadFile(c), "same bytes");
  EXPECT_FALSE(fs_->KeepAsUnsynced(a, b).ok());  // a name that is taken
  // Another file of the same bytes and time put under the name: another
  // identity.
  test::WriteFile(other, "same bytes");
  test::CopyLastWriteTime(a, other);
  ASSERT_TRUE(fs_->Replace(other, a).ok());
  FileIdentity replaced;
  ASSERT_TRUE(fs_->Identity(a, &replaced).ok());
  EXPECT_EQ(replaced.size, ia.size);
#ifndef _WIN32
  EXPECT_NE(replaced.index, ia.index);
#endif
  EXPECT_FALSE(fs_->Identity(dir_.File("missing"), &replaced).ok());
}

TEST_F(FileSystemTest, ListGivesEveryEntry) {
#ifdef _WIN32
  // Names that differ only in case are one name here.
  const std::vector<std::string> files = {"b",  "A",  "_x", "B1",
                                          "!x", "10", "9"};
#else
  // The names are picked to tell orderings apart. "A" and "a" tie as upper case and fall back to
  // their bytes, "_x" follows the letters only if these are compared as upper case, and "10"
  // precedes "9" because digits are compared as characters, not numbers.
  const std::vector<std::string> files = {"b",  "A",  "a",  "_x",
                                          "B1", "!x", "10", "9"};
#endif
  for (const std::string& name : files) test::WriteFile(dir_.File(name), name);
  dir_.SubDir("Sub");

  std::vector<std::string> names;
  Status s = fs_->List(dir_.path(), &names);
  ASSERT_TRUE(s.ok()) << s.ToString();
#ifdef _WIN32
  // Windows decides the order; every entry must be there once.
  std::vector<std::string> want = files;
  want.insert(want.end(), {".", "..", "Sub"});
  std::sort(want.begin(), want.end());
  // Both lists get the same byte order, so the comparison ignores the order of delivery but still
  // catches a missing or repeated entry.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(want, names);
#else
  // The order NTFS gives: dots first, then letters as upper case, then bytes.
  const std::vector<std::string> want = {".", "..", "!x", "10",  "9", "A",
                                         "a", "b",  "B1", "Sub", "_x"};
  EXPECT_EQ(want, names);

  std::vector<std::string> root, slash;
  ASSERT_TRUE(fs_->List("", &root).ok());
  ASSERT_TRUE(fs_->List("/", &slash).ok());
  EXPECT_EQ(slash, root);
  ASSERT_GE(root.size(), 2u);
  EXPECT_EQ(".", root[0]);
  EXPECT_EQ("..", root[1]);
#endif

  // names still holds the previous listing, so List must replace its contents rather than append
  // to them.
  ASSERT_TRUE(fs_->List(dir_.SubDir("empty"), &names).ok());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{".", ".."}), names);

  // names holds "." and ".." from the call before; a failed List must leave it empty so that no
  // stale entries are taken for a result.
  s = fs_->List(dir_.File("missing") + test::Sep(), &names);
  EXPECT_TRUE(s.IsNotFound()) << s.ToString();
  EXPECT_TRUE(names.empty());
}

TEST_F(FileSystemTest, ExistsSeesFilesAndFoldersOnly) {
  test::WriteFile(dir_.File("file"), "x");
  std::string folder = dir_.SubDir("folder");
  struct Case {
    std::string path;
    bool exists;
  };
  // Each pattern matches a real entry, "fil?" for instance matching "file", so an Exists built on
  // a directory search that expands wildcards would wrongly answer true.
  const Case cases[] = {
      {dir_.File("file"), true},
      {folder.substr(0, folder.size() - 1), true},
      {dir_.File("missing"), false},
      // Wildcards must not find some other entry.
      {dir_.File("*"), false},
      {dir_.File("fil?"), false},
      {dir_.File("f*"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.exists, fs_->Exists(c.path)) << c.path;
  }
}

TEST_F(FileSystemTest, CopyKeepsContentAndLastWriteTime) {
  const std::string from = dir_.File("from");
  test::WriteFile(from, "history bytes");
  ASSERT_TRUE(SetLocalWriteTime(from, 2001, 2, 3, 4, 5, 7));
  // The odd second is packed as 3, so the stamp comparisons below are exact to two seconds, not
  // one.
  const int32_t want = Packed(2001, 2, 3, 4, 5, 7);

  // Once onto a new name, once over a longer file.
  test::WriteFile(dir_.File("old"), "a longer old content that must go");
  // The second target is longer than the source, so a copy that failed to cut it would leave a
  // tail of old text.
  for (const char* name : {"new", "old"}) {
    SCOPED_TRACE(name);
    const std::string to = dir_.File(name);
    Status s = fs_->Copy(from, to);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ("history bytes", test::ReadFile(to));
    int32_t stamp = 0;
    ASSERT_TRUE(StampOf(to, &stamp).ok());
    EXPECT_EQ(want, stamp);
  }
  int32_t stamp = 0;
  ASSERT_TRUE(StampOf(from, &stamp).ok());
  EXPECT_EQ(want, stamp);

  // The target must outlive a missing source, so a Copy may not empty the target before it has
  // opened the source.
  Status s = fs_->Copy(dir_.File("missing"), dir_.File("old"));
  EXPECT_TRUE(s.IsNotFound()) << s.ToString();
  EXPECT_EQ("history bytes", test::ReadFile(dir_.File("old")));
  // A file copied onto itself must survive.
  EXPECT_FALSE(fs_->Copy(from, from).ok());
  // Source and target are one file here, so emptying the target for writing would have destroyed
  // the bytes still to be read.
  EXPECT_EQ("history bytes", test::ReadFile(from));
}

TEST_F(FileSystemTest, ReplacePutsTheFileInPlace) {
  const std::string from = dir_.File("f.tmp");
  for (bool target_exists : {true, false}) {
    SCOPED_TRACE(target_exists ? "over a file" : "onto a new name");
    const std::string to = dir_.File(target_exists ? "f" : "g");
    if (target_exists) test::WriteFile(to, "old content");
    // A successful Replace takes the source name away, so the working file is written anew for
    // each pass.
    test::WriteFile(from, "new");
    Status s = fs_->Replace(from, to);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ("new", test::ReadFile(to));
    EXPECT_FALSE(test::FileExists(from));
  }
}

// A history's turn is had by one at a time (a thread stands for another
// program: each takes its own), is waited for while another has it, and a
// name that holds no file has nothing to wait for.
TEST_F(FileSystemTest, ATurnIsHadByOneAtATime) {
  const std::string history = dir_.File("42");
  test::WriteFile(history, "history");
  std::unique_ptr<TurnLock> mine;
  ASSERT_TRUE(fs_->TakeTurn(history, 1000, &mine).ok());
  ASSERT_TRUE(mine != nullptr);

  Status busy;
  std::thread([&] {
    std::unique_ptr<TurnLock> other;
    busy = fs_->TakeTurn(history, 50, &other);
  }).join();
  EXPECT_TRUE(busy.IsBusy()) << busy.ToString();

  // Given up a moment after the other began to wait: the wait ends with it.
  std::atomic<bool> released{false};
  Status waited;
  bool got_after_release = false;
  std::thread waiter([&] {
    std::unique_ptr<TurnLock> other;
    waited = fs_->TakeTurn(history, 10000, &other);
    got_after_release = released.load();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  released = true;
  mine.reset();
  waiter.join();
  EXPECT_TRUE(waited.ok()) << waited.ToString();
  EXPECT_TRUE(got_after_release);
  EXPECT_EQ("history", test::ReadFile(history)) << "a turn writes nothing";

  // The one who had the turn put a new file under the name before giving it
  // up: the waiter's turn is that of the history now under the name, which
  // a third must wait for. (A turn ends on the thread that took it.)
  ASSERT_TRUE(fs_->TakeTurn(history, 1000, &mine).ok());
  std::atomic<bool> taken{false}, done{false};
  std::thread second([&] {
    std::unique_ptr<TurnLock> theirs;
    waited = fs_->TakeTurn(history, 10000, &theirs);
    taken = true;
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  test::WriteFile(history + ".tmp", "new history");
  ASSERT_TRUE(fs_->Replace(history + ".tmp", history).ok());
  mine.reset();
  while (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread([&] {
    std::unique_ptr<TurnLock> third;
    busy = fs_->TakeTurn(history, 50, &third);
  }).join();
  done = true;
  second.join();
  EXPECT_TRUE(waited.ok()) << waited.ToString();
  EXPECT_TRUE(busy.IsBusy()) << busy.ToString();

  std::unique_ptr<TurnLock> none;
  EXPECT_TRUE(fs_->TakeTurn(dir_.File("missing"), 50, &none).ok());
  EXPECT_TRUE(none != nullptr);
  EXPECT_FALSE(test::FileExists(dir_.File("missing")));
}

TEST_F(FileSystemTest, FailedReplaceLeavesBothAlone) {
  const std::string from = dir_.File("f.tmp");
  test::WriteFile(from, "new");
  std::string folder = dir_.SubDir("f");
  test::WriteFile(folder + "inner", "inside");
  // The separator is cut off so that the target names the folder itself. The file inside it would
  // reveal a Replace that cleared the folder out of the way before failing.
  EXPECT_FALSE(fs_->Replace(from, folder.substr(0, folder.size() - 1)).ok());
  EXPECT_EQ("new", test::ReadFile(from));
  EXPECT_EQ("inside", test::ReadFile(folder + "inner"));

  test::WriteFile(dir_.File("g"), "old");
  // A Replace that removed the target first and moved the source afterwards would lose "old" here.
  Status s = fs_->Replace(dir_.File("missing"), dir_.File("g"));
  EXPECT_TRUE(s.IsNotFound()) << s.ToString();
  EXPECT_EQ("old", test::ReadFile(dir_.File("g")));
}

TEST_F(FileSystemTest, RemoveDeletesAFile) {
  test::WriteFile(dir_.File("f"), "x");
  ASSERT_TRUE(fs_->Remove(dir_.File("f")).ok());
  EXPECT_FALSE(test::FileExists(dir_.File("f")));
  // Removing a name that is already gone is an error of its own kind, not a silent success.
  Status s = fs_->Remove(dir_.File("f"));
  EXPECT_TRUE(s.IsNotFound()) << s.ToString();
}

TEST_F(FileSystemTest, DosTimePacksLocalLastWriteTime) {
  struct Case {
    int y, mo, d, h, mi, s;
    bool ok;
  };
  // The rows sit on both sides of the range that seven bits of years from 1980 can hold: 2107 is
  // 127 and fits, 2108 would be 128. Because seconds are halved, 23:59:58 is the last stamp of a
  // day.
  const Case cases[] = {
      {2001, 2, 3, 4, 5, 7, true},  // odd second: halved down
      {2024, 7, 15, 13, 45, 30, true},   {1980, 1, 1, 0, 0, 0, true},
      {2107, 12, 31, 23, 59, 58, true},  // date word's top bit set
      {1979, 12, 31, 23, 59, 58, false}, {1970, 6, 1, 12, 0, 0, false},
      {2108, 1, 1, 0, 0, 0, false},
  };
  const std::string path = dir_.File("f");
  test::WriteFile(path, "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" +
                 std::to_string(c.d) + " " + std::to_string(c.h) + ":" +
                 std::to_string(c.mi) + ":" + std::to_string(c.s));
    ASSERT_TRUE(SetLocalWriteTime(path, c.y, c.mo, c.d, c.h, c.mi, c.s));
    int32_t stamp = 0;
    Status s = StampOf(path, &stamp);
    if (c.ok) {
      ASSERT_TRUE(s.ok()) << s.ToString();
      // For the 2107 row the expected value is 0xFF9FBF7D, negative as an int32_t, so success has
      // to be read from the Status and not from the sign of the stamp.
      EXPECT_EQ(Packed(c.y, c.mo, c.d, c.h, c.mi, c.s), stamp);
    } else {
      EXPECT_FALSE(s.ok());
    }
  }
}

#ifdef _WIN32
// Built for Windows only, since a POSIX open has no share modes that the system enforces between
// programs.
TEST_F(FileSystemTest, ShareModeDecidesWhoElseMayOpen) {
  const std::string path = dir_.File("f");
  test::WriteFile(path, "x");
  struct Case {
    Access first_access;
    Share first_share;
    Access second_access;
    bool second_opens;
  };
  const Case cases[] = {
      {Access::kReadWrite, Share::kNone, Access::kRead, false},
      {Access::kRead, Share::kRead, Access::kRead, true},
      {Access::kRead, Share::kRead, Access::kWrite, false},
      {Access::kRead, Share::kWrite, Access::kWrite, true},
      {Access::kRead, Share::kWrite, Access::kRead, false},
      {Access::kReadWrite, Share::kReadWrite, Access::kReadWrite, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AccessName(c.first_access)) + " then " +
                 AccessName(c.second_access) + ", share " +
                 std::to_string(static_cast<int>(c.first_share)));
    // Declared inside the loop so that both files are closed before the next case; a handle left
    // open would impose its share mode on later opens.
    std::unique_ptr<RawFile> first, second;
    ASSERT_TRUE(
        fs_->OpenExisting(path, c.first_access, c.first_share, &first).ok());
    // Windows also checks the second open's share mode against the access the first one holds.
    // Sharing everything here means that a refusal can only come from the first open's share mode.
    Status s =
        fs_->OpenExisting(path, c.second_access, Share::kReadWrite, &second);
    EXPECT_EQ(c.second_opens, s.ok()) << s.ToString();
  }
}
#endif

// A file of no platform layer, that counts its syncs and can fail them.
class CountingFile final : public RawFile {
 public:
  explicit CountingFile(bool fails) : fails_(fails) {}
  Status Read(char*, size_t, size_t* got) override {
    *got = 0;
    return Status::OK();
  }
  Status Write(const char*, size_t) override { return Status::OK(); }
  Status Seek(uint64_t) override { return Status::OK(); }
  Status Size(uint64_t* size) override {
    *size = 0;
    return Status::OK();
  }
  Status Truncate(uint64_t) override { return Status::OK(); }
  Status Sync() override {
    // Counted before the outcome is chosen, so a failed sync counts too. The inherited SyncData
    // calls Sync and would be counted as well.
    ++syncs;
    return fails_ ? Status::IOError("counting", "sync failed") : Status::OK();
  }
  Status DosTime(int32_t*) override { return Status::OK(); }
  Status Identity(FileIdentity*) override { return Status::OK(); }
  Status Close() override { return Status::OK(); }
  int syncs = 0;

 private:
  const bool fails_;
};

TEST_F(FileSystemTest, SyncFilesGivesEachFileItsOwnStatus) {
  // The platform's own files, synced together.
  std::vector<std::unique_ptr<RawFile>> files(3);
  // These pointers own nothing; files keeps the objects alive and closes them at the end of the
  // test.
  std::vector<RawFile*> raws;
  for (size_t i = 0; i < files.size(); ++i) {
    ASSERT_TRUE(
        fs_->Create(dir_.File("f" + std::to_string(i)), &files[i]).ok());
    ASSERT_TRUE(files[i]->Write("bytes", 5).ok());
    // StartSync only begins the writing, and SyncFiles below still has to make the bytes durable.
    ASSERT_TRUE(files[i]->StartSync().ok());
    raws.push_back(files[i].get());
  }
  std::vector<Status> status;
  fs_->SyncFiles(raws, &status);
  ASSERT_EQ(3u, status.size());
  for (const Status& s : status) EXPECT_TRUE(s.ok()) << s.ToString();
  // Among files of no layer, each is synced on its own and a failure stays
  // with its file.
  CountingFile good(false), bad(true);
  // The failing file goes in ahead of the good one, so status[4] shows that the syncing carries on
  // after a failure.
  raws.push_back(&bad);
  raws.push_back(&good);
  // status still holds three results from the first call, so a size of 5 rather than 8 shows that
  // it was cleared. The three platform files are simply synced again.
  fs_->SyncFiles(raws, &status);
  ASSERT_EQ(5u, status.size());
  EXPECT_FALSE(status[3].ok());
  EXPECT_TRUE(status[4].ok());
  // Exactly one sync each: the good file is not skipped after the failure, and the failing one is
  // not retried.
  EXPECT_EQ(1, good.syncs);
  EXPECT_EQ(1, bad.syncs);
  for (auto& f : files) EXPECT_TRUE(f->Close().ok());
}

TEST_F(FileSystemTest, FoldersAreMadeRenamedAndRemovedWhole) {
  const char sep = fs_->Separator();
  const std::string d = dir_.path() + "d", e = dir_.path() + "e";
  ASSERT_TRUE(fs_->MakeFolder(d).ok());
  EXPECT_TRUE(fs_->IsFolder(d));
  EXPECT_TRUE(fs_->MakeFolder(d).IsExists());
  EXPECT_TRUE(fs_->MakeFolder(dir_.path() + "none" + sep + "x").IsNotFound());
  ASSERT_TRUE(fs_->MakeFolder(d + sep + "sub").ok());
  test::WriteFile(d + sep + "sub" + sep + "f", "inner");
  test::WriteFile(d + sep + "g", "outer");
  EXPECT_TRUE(fs_->SyncFile(d + sep + "g").ok());
  EXPECT_TRUE(fs_->SyncFolder(d + sep).ok());
  EXPECT_FALSE(fs_->IsFolder(d + sep + "g"));

  // A taken name is left alone, a file's or an empty folder's.
  test::WriteFile(e, "a file");
  EXPECT_FALSE(fs_->RenameFolder(d, e).ok());
  EXPECT_EQ("a file", test::ReadFile(e));
  test::RemoveFile(e);
  ASSERT_TRUE(fs_->MakeFolder(e).ok());
  EXPECT_FALSE(fs_->RenameFolder(d, e).ok());
  EXPECT_TRUE(fs_->IsFolder(d));
  ASSERT_TRUE(fs_->RemoveTree(e).ok());
  ASSERT_TRUE(fs_->RenameFolder(d, e).ok());
  EXPECT_FALSE(fs_->Exists(d));
  EXPECT_EQ("inner", test::ReadFile(e + sep + "sub" + sep + "f"));

  const std::string other = dir_.path() + "other";
  ASSERT_TRUE(fs_->MakeFolder(other).ok());
  test::WriteFile(other + sep + "kept", "not ours");
  const Status swapped = fs_->ExchangeFolders(e, other);
#ifdef _WIN32
  EXPECT_TRUE(swapped.IsNotSupported());
#else
  // tmpfs and the usual Linux file systems swap folders.
  ASSERT_TRUE(swapped.ok() || swapped.IsNotSupported()) << swapped.ToString();
  if (swapped.ok()) {
    EXPECT_EQ("not ours", test::ReadFile(e + sep + "kept"));
    EXPECT_EQ("outer", test::ReadFile(other + sep + "g"));
    ASSERT_TRUE(fs_->ExchangeFolders(e, other).ok());
  }
#endif
  EXPECT_EQ("outer", test::ReadFile(e + sep + "g"));

#ifndef _WIN32
  // A link inside is removed, never followed.
  ASSERT_EQ(0, ::symlink(other.c_str(), (e + "/link").c_str()));
#endif
  ASSERT_TRUE(fs_->RemoveTree(e).ok());
  EXPECT_FALSE(fs_->Exists(e));
  EXPECT_EQ("not ours", test::ReadFile(other + sep + "kept"));
  EXPECT_TRUE(fs_->RemoveTree(e).ok());  // missing: nothing to do
}

TEST_F(FileSystemTest, ANameLockIsHeldByOneAtATimeAndLeavesNothing) {
  const std::string name = dir_.File("out.lock");
  std::unique_ptr<FolderLock> first, second;
  ASSERT_TRUE(fs_->LockName(name, &first).ok());
  EXPECT_TRUE(fs_->Exists(name));
  // Another open of the name, as another program's, is refused at once.
  EXPECT_TRUE(fs_->LockName(name, &second).IsBusy());
  EXPECT_EQ(nullptr, second);
  first.reset();
  EXPECT_FALSE(fs_->Exists(name));
  // One a crash left holds nothing.
  test::WriteFile(name, "");
  ASSERT_TRUE(fs_->LockName(name, &second).ok());
  second.reset();
  EXPECT_FALSE(fs_->Exists(name));
}

}  // namespace
}  // namespace tovalmere
