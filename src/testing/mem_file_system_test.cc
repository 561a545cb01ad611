// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/mem_file_system.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace tovalmere {
namespace test {
namespace {

// Drives MemFileSystem through its public calls and compares what it returns, and what a power cut
// may leave on the disk, with literal expectations. The single-topic tests load a small fixture,
// make a few calls and look at status, bytes, stamps or step counts. The two table tests load a
// fixture, run a lambda of file operations, ask CrashImages for the possible disks and flatten
// each to a short string, so that whole sets of states can be compared. Each case has a file
// system of its own, so no state passes between cases.
std::string Root(Durability d) {
  return d == Durability::kPosix ? "/r/" : "C:\\r\\";
}

// Every file gets stamp 7 and is writable, and the root is the only folder. A test that needs a
// read-only file or a subfolder must change the image before it calls Load.
DiskImage Fixture(
    Durability d,
    const std::vector<std::pair<std::string, std::string>>& files) {
  DiskImage image;
  image.separator = d == Durability::kPosix ? '/' : '\\';
  image.folders = {Root(d)};
  for (const auto& [name, bytes] : files)
    image.files[Root(d) + name] = FileImage{bytes, 7, false};
  return image;
}

// Costs two steps, Create and Write, or three with sync; Close is not a step. The tables' cut
// numbers rest on this count. The first failure skips the rest, so a cut at the Write leaves the
// file created but empty. On a path that exists, Create empties the file rather than refusing.
Status WriteNew(FileSystem* fs, const std::string& path,
                const std::string& bytes, bool sync) {
  std::unique_ptr<RawFile> f;
  Status s = fs->Create(path, &f);
  if (s.ok()) s = f->Write(bytes.data(), bytes.size());
  if (s.ok() && sync) s = f->Sync();
  if (s.ok()) s = f->Close();
  return s;
}

std::string ReadAll(FileSystem* fs, const std::string& path) {
  std::unique_ptr<RawFile> f;
  if (!fs->OpenExisting(path, Access::kRead, Share::kReadWrite, &f).ok())
    return "<none>";
  std::string out(1000, '\0');
  size_t got = 0;
  f->Read(&out[0], out.size(), &got);
  out.resize(got);
  return out;
}

TEST(MemFileSystemTest, ListsAsNtfsDoes) {
  MemFileSystem fs(Durability::kPosix);
  DiskImage image =
      Fixture(Durability::kPosix,
              {{"b", ""}, {"B10", ""}, {"a", ""}, {"A", ""}, {".x", ""}});
  image.folders.insert("/r/sub/");
  fs.Load(image);
  std::vector<std::string> names;
  ASSERT_TRUE(fs.List("/r/", &names).ok());
  // Plain byte order would give A, B10, a, b. Here letters compare without regard to case: A and a
  // stand together with the capital first, and b comes before B10 because it is the shorter of two
  // names that begin alike. The folder is listed without its trailing separator.
  EXPECT_EQ(
      (std::vector<std::string>{".", "..", ".x", "A", "a", "b", "B10", "sub"}),
      names);
  EXPECT_TRUE(fs.Exists("/r/sub"));
  EXPECT_TRUE(fs.List("/r/none/", &names).IsNotFound());
  std::unique_ptr<RawFile> f;
  EXPECT_FALSE(
      fs.OpenExisting("/r/sub", Access::kRead, Share::kReadWrite, &f).ok());
}

TEST(MemFileSystemTest, ReadOnlyFiles) {
  for (Durability d : {Durability::kPosix, Durability::kWindows}) {
    SCOPED_TRACE(DurabilityName(d));
    MemFileSystem fs(d);
    DiskImage image =
        Fixture(d, {{"ro", "old"}, {"src", "new"}, {"w", "work"}});
    image.files[Root(d) + "ro"].read_only = true;
    fs.Load(image);
    const std::string ro = Root(d) + "ro";
    std::unique_ptr<RawFile> f;
    EXPECT_FALSE(
        fs.OpenExisting(ro, Access::kReadWrite, Share::kReadWrite, &f).ok());
    EXPECT_TRUE(fs.OpenExisting(ro, Access::kRead, Share::kReadWrite, &f).ok());
    // The handle has to go before the Replace and Remove below: kWindows refuses both on an open
    // file, and the test would then pass without the read-only flag having any part in it.
    f.reset();
    EXPECT_FALSE(fs.Create(ro, &f).ok());
    EXPECT_FALSE(fs.Copy(Root(d) + "src", ro).ok());
    // Create and Copy both empty an existing target as their first step, so the old bytes show
    // that the refusal came before anything was touched.
    EXPECT_EQ("old", ReadAll(&fs, ro));
    // rename(2) and unlink(2) ignore the file's mode; Windows refuses both.
    const bool posix = d == Durability::kPosix;
    EXPECT_EQ(posix, fs.Replace(Root(d) + "w", ro).ok());
    EXPECT_EQ(posix ? "work" : "old", ReadAll(&fs, ro));
    EXPECT_EQ(posix, fs.Remove(ro).ok());
    // Refused calls count no step. On kWindows all four changes are refused and the count stays 0;
    // on kPosix only the successful Replace (two) and Remove (one) count.
    EXPECT_EQ(0, fs.steps() - (posix ? 3 : 0));  // rename, folder sync, remove
  }
}

TEST(MemFileSystemTest, WindowsKeepsAnOpenFileInPlace) {
  MemFileSystem fs(Durability::kWindows);
  fs.Load(Fixture(Durability::kWindows, {{"h", "old"}, {"t", "new"}}));
  std::unique_ptr<RawFile> open;
  ASSERT_TRUE(
      fs.OpenExisting("C:\\r\\h", Access::kRead, Share::kReadWrite, &open)
          .ok());
  EXPECT_FALSE(fs.Replace("C:\\r\\t", "C:\\r\\h").ok());
  EXPECT_FALSE(fs.Remove("C:\\r\\h").ok());
  // Close alone ends the hold on the file; the RawFile object itself lives on until the end of the
  // test.
  ASSERT_TRUE(open->Close().ok());
  EXPECT_TRUE(fs.Replace("C:\\r\\t", "C:\\r\\h").ok());
  EXPECT_EQ("new", ReadAll(&fs, "C:\\r\\h"));
}

TEST(MemFileSystemTest, StampsComeFromTheClock) {
  MemFileSystem fs(Durability::kPosix);
  fs.Load(Fixture(Durability::kPosix, {{"old", "x"}}));
  fs.SetClock(12345);
  ASSERT_TRUE(WriteNew(&fs, "/r/new", "y", false).ok());
  ASSERT_TRUE(fs.Copy("/r/old", "/r/copy").ok());
  EXPECT_EQ(12345, fs.Live().files["/r/new"].dos_time);
  // A copy keeps its source's stamp, the fixture's 7, although the clock stood at 12345 when it
  // was made.
  EXPECT_EQ(7, fs.Live().files["/r/copy"].dos_time);
  std::unique_ptr<RawFile> f;
  int32_t stamp = 0;
  ASSERT_TRUE(
      fs.OpenExisting("/r/new", Access::kRead, Share::kReadWrite, &f).ok());
  ASSERT_TRUE(f->DosTime(&stamp).ok());
  EXPECT_EQ(12345, stamp);
}

TEST(MemFileSystemTest, EverythingFailsOnceThePowerIsGone) {
  MemFileSystem fs(Durability::kPosix);
  fs.Load(Fixture(Durability::kPosix, {{"h", "old"}}));
  // Create is step 1 and succeeds; the Write is step 2 and is the one cut.
  fs.CutPowerAt(2);
  std::unique_ptr<RawFile> f;
  ASSERT_TRUE(fs.Create("/r/t", &f).ok());
  EXPECT_FALSE(f->Write("abc", 3).ok());
  EXPECT_TRUE(fs.power_lost());
  EXPECT_FALSE(f->Sync().ok());
  EXPECT_FALSE(fs.Exists("/r/h"));
  std::vector<std::string> names;
  EXPECT_FALSE(fs.List("/r/", &names).ok());
  std::unique_ptr<RawFile> g;
  EXPECT_FALSE(
      fs.OpenExisting("/r/h", Access::kRead, Share::kReadWrite, &g).ok());
  EXPECT_FALSE(fs.Remove("/r/h").ok());
  // The step that was cut is counted and logged, but the Sync and Remove tried after it are not,
  // so the count stays at 2.
  EXPECT_EQ(2, fs.steps());
  ASSERT_EQ(2u, fs.log().size());
  EXPECT_EQ("2 power cut before: write /r/t", fs.log()[1]);
}

// The files of a crash state as "name=bytes ...", zeros shown as '_'.
std::string Render(const DiskImage& image) {
  std::string out;
  // The map is sorted by path, so equal disks give equal strings. A disk without files gives "",
  // which the tables use for the state where nothing arrived.
  for (const auto& [path, file] : image.files) {
    if (!out.empty()) out += ' ';
    out += NameOf(path, image.separator) + "=";
    for (char c : file.bytes) out += c == '\0' ? '_' : c;
  }
  return out;
}

TEST(MemFileSystemTest, WhatAPowerCutMayLeave) {
  using Steps = std::function<void(MemFileSystem*, const std::string&)>;
  // Steps 1 to 3 create, write and sync t; step 4 is the rename. On kPosix step 5 syncs the
  // folder, so a cut at 5 leaves the rename done but not yet durable. On kWindows step 4 is the
  // whole move, so a cut at 4 leaves h untouched.
  const Steps replace = [](MemFileSystem* fs, const std::string& r) {
    // A cut may stop it anywhere; the states tell.
    if (WriteNew(fs, r + "t", "n", true).ok()) fs->Replace(r + "t", r + "h");
  };
  struct Case {
    const char* what;
    Durability durability;
    std::vector<std::pair<std::string, std::string>> files;
    Steps steps;
    int cut_at;  // 0: after the steps
    std::set<std::string> states;
  };
  const Durability kPosix = Durability::kPosix, kWindows = Durability::kWindows;
  const Case kCases[] = {
      {"new file, not synced",
       kPosix,
       {},
       [](MemFileSystem* fs, const std::string& r) {
         // Name, length and bytes reach the disk separately: "" has no name yet, "f=" a name with
         // no length, and "f=_" the length without its byte.
         WriteNew(fs, r + "f", "x", false);
       },
       0,
       {"", "f=", "f=x", "f=_"}},
      {"new file synced, its folder not",
       kPosix,
       {},
       [](MemFileSystem* fs, const std::string& r) {
         WriteNew(fs, r + "f", "x", true);
       },
       0,
       {"", "f=x"}},
      {"working file replaces a history",
       kPosix,
       {{"h", "o"}},
       replace,
       0,
       {"h=n"}},
      {"cut between the rename and the folder sync",
       kPosix,
       {{"h", "o"}},
       replace,
       5,
       {"h=o", "h=o t=n", "h=n"}},
      {"moved, write-through", kWindows, {{"h", "o"}}, replace, 0, {"h=n"}},
      {"cut before the move",
       kWindows,
       {{"h", "o"}},
       replace,
       4,
       {"h=o", "h=o t=n"}},
      {"two new names, independent",
       kPosix,
       {},
       [](MemFileSystem* fs, const std::string& r) {
         // Neither name depends on the other, so each of the four combinations can survive.
         WriteNew(fs, r + "a", "1", true);
         WriteNew(fs, r + "b", "2", true);
       },
       0,
       {"", "a=1", "b=2", "a=1 b=2"}},
      {"two new names, in the journal's order",
       kWindows,
       {},
       [](MemFileSystem* fs, const std::string& r) {
         // The journal survives as a prefix, so b without a cannot occur, unlike in the kPosix
         // case above.
         WriteNew(fs, r + "a", "1", true);
         WriteNew(fs, r + "b", "2", true);
       },
       0,
       {"", "a=1", "a=1 b=2"}},
      {"a removal waits for its folder",
       kPosix,
       {{"x", "1"}},
       [](MemFileSystem* fs, const std::string& r) { fs->Remove(r + "x"); },
       0,
       {"", "x=1"}},
      {"a removal goes with the next folder sync",
       kPosix,
       {{"h", "o"}, {"x", "1"}},
       [&](MemFileSystem* fs, const std::string& r) {
         // The removal of x is still pending when Replace syncs the folder they share, and that
         // sync carries it along. Hence no state still holds x.
         fs->Remove(r + "x");
         replace(fs, r);
       },
       0,
       {"h=n"}},
      {"copy synced, then replaced",
       kPosix,
       {{"h", "o"}, {"s", "c"}},
       [](MemFileSystem* fs, const std::string& r) {
         fs->Copy(r + "s", r + "t");
         fs->Replace(r + "t", r + "h");
       },
       0,
       {"h=c s=c"}},
      {"copy flushed, then moved",
       kWindows,
       {{"h", "o"}, {"s", "c"}},
       [](MemFileSystem* fs, const std::string& r) {
         // The write-through move makes the names durable but not the bytes. That h holds c in
         // every state is due to the flush inside Copy.
         fs->Copy(r + "s", r + "t");
         fs->Replace(r + "t", r + "h");
       },
       0,
       {"h=c s=c"}},
      {"a file emptied and written again",
       kPosix,
       {{"h", "old content"}},
       [](MemFileSystem* fs, const std::string& r) {
         // The file exists already, so Create only empties it and no name change is pending: h is
         // there in every state. "n__" is the new length of three with just the first byte
         // written.
         WriteNew(fs, r + "h", "new", false);
       },
       0,
       {"h=old content", "h=new", "h=", "h=n__", "h=___"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MemFileSystem fs(c.durability);
    fs.Load(Fixture(c.durability, c.files));
    // Must follow Load, which clears any cut that was set.
    fs.CutPowerAt(c.cut_at);
    c.steps(&fs, Root(c.durability));
    // Shows that a case with a cut really reached it; a cut numbered beyond the last step would
    // otherwise go unnoticed.
    EXPECT_EQ(c.cut_at != 0, fs.power_lost());
    // Images that differ only in what Render leaves out, such as stamps, fall together here. The
    // comparison works both ways: a state that is missing fails the case as much as one too many.
    std::set<std::string> states;
    for (const DiskImage& image : fs.CrashImages(100))
      states.insert(Render(image));
    EXPECT_EQ(c.states, states);
  }
}

// Folders and files under the root, by their names below it: "d/ d/f=x".
std::string RenderTree(const DiskImage& image, const std::string& root) {
  std::string out;
  auto add = [&](const std::string& entry) {
    if (!out.empty()) out += ' ';
    out += entry;
  };
  // One sorted set holds folders and files, so a folder such as "d/" comes directly before its
  // contents.
  std::set<std::string> entries;
  for (const std::string& f : image.folders) {
    if (f != root && f.compare(0, root.size(), root) == 0)
      entries.insert(f.substr(root.size()));
  }
  for (const auto& [path, file] : image.files)
    entries.insert(path.substr(root.size()) + "=" + file.bytes);
  for (std::string e : entries) {
    // Lets one expected string serve both flavours.
    for (char& c : e) c = c == '\\' ? '/' : c;
    add(e);
  }
  return out;
}

TEST(MemFileSystemTest, FoldersAreNamesACutMayUndo) {
  using Steps = std::function<void(MemFileSystem*, const std::string&, char)>;
  struct Case {
    const char* what;
    Durability durability;
    std::vector<std::string> folders;  // under the root, at the start
    std::vector<std::pair<std::string, std::string>> files;
    Steps steps;
    std::set<std::string> states;
  };
  const Durability kPosix = Durability::kPosix, kWindows = Durability::kWindows;
  // An ASSERT_ that fails in a lambda leaves only the lambda; the case still goes on to compare
  // its states.
  const Steps make = [](MemFileSystem* fs, const std::string& r, char sep) {
    ASSERT_TRUE(fs->MakeFolder(r + "d").ok());
    ASSERT_TRUE(WriteNew(fs, r + "d" + sep + "f", "x", true).ok());
  };
  const Steps rename = [](MemFileSystem* fs, const std::string& r, char) {
    ASSERT_TRUE(fs->RenameFolder(r + "d", r + "e").ok());
  };
  const Case kCases[] = {
      {"a file synced in a new folder, no folder synced",
       kPosix, {}, {}, make, {"", "d/", "d/ d/f=x"}},
      {"the new folder synced: its file comes with its making",
       kPosix, {}, {},
       [&](MemFileSystem* fs, const std::string& r, char sep) {
         // The file's name needs its folder, so syncing d also makes durable the making of d,
         // though that is a change in the root. The states "" and "d/" drop out.
         make(fs, r, sep);
         ASSERT_TRUE(fs->SyncFolder(r + "d" + sep).ok());
       },
       {"d/ d/f=x"}},
      {"a folder renamed: all of it under one name or the other",
       kPosix, {"d"}, {{"d/f", "1"}, {"d/g", "2"}}, rename,
       {"d/ d/f=1 d/g=2", "e/ e/f=1 e/g=2"}},
      {"the rename made durable by its folder's sync",
       kPosix, {"d"}, {{"d/f", "1"}},
       [&](MemFileSystem* fs, const std::string& r, char sep) {
         rename(fs, r, sep);
         ASSERT_TRUE(fs->SyncFolder(r).ok());
       },
       {"e/ e/f=1"}},
      {"a rename on Windows is written through",
       kWindows, {"d"}, {{"d/f", "1"}}, rename, {"e/ e/f=1"}},
      {"two folders swapped: all or nothing",
       kPosix, {"a", "b"}, {{"a/f", "1"}, {"b/f", "2"}, {"b/g", "3"}},
       [](MemFileSystem* fs, const std::string& r, char) {
         ASSERT_TRUE(fs->ExchangeFolders(r + "a", r + "b").ok());
       },
       {"a/ a/f=1 b/ b/f=2 b/g=3", "a/ a/f=2 a/g=3 b/ b/f=1"}},
      {"a tree removed: never the folder before what it holds",
       kPosix, {"d"}, {{"d/f", "1"}, {"d/g", "2"}},
       [](MemFileSystem* fs, const std::string& r, char) {
         // Either file may go without the other, which gives four states with d still there. The
         // folder's own removal needs both gone, which adds only "".
         ASSERT_TRUE(fs->RemoveTree(r + "d").ok());
       },
       {"", "d/", "d/ d/f=1", "d/ d/g=2", "d/ d/f=1 d/g=2"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const char sep = c.durability == Durability::kPosix ? '/' : '\\';
    DiskImage image = Fixture(c.durability, {});
    for (const std::string& f : c.folders)
      image.folders.insert(Root(c.durability) + f + sep);
    // Taken by value because the loop rewrites name: the table spells paths with '/', and kWindows
    // needs them with its own separator.
    for (auto [name, bytes] : c.files) {
      for (char& ch : name) ch = ch == '/' ? sep : ch;
      image.files[Root(c.durability) + name] = FileImage{bytes, 7, false};
    }
    MemFileSystem fs(c.durability);
    fs.Load(image);
    c.steps(&fs, Root(c.durability), sep);
    std::set<std::string> states;
    for (const DiskImage& crash : fs.CrashImages(100))
      states.insert(RenderTree(crash, Root(c.durability)));
    EXPECT_EQ(c.states, states);
  }
  // Windows swaps no folders, and says so, changing nothing.
  MemFileSystem windows(kWindows);
  DiskImage two = Fixture(kWindows, {});
  two.folders.insert(Root(kWindows) + "a\\");
  two.folders.insert(Root(kWindows) + "b\\");
  windows.Load(two);
  EXPECT_TRUE(windows.ExchangeFolders(Root(kWindows) + "a", Root(kWindows) + "b")
                  .IsNotSupported());
  // The refusal comes before a step is counted, so an operation that tries a swap and falls back
  // keeps its step numbers.
  EXPECT_EQ(0, windows.steps());
}

TEST(MemFileSystemTest, ReplacePutsOnRecord) {
  MemFileSystem fs(Durability::kPosix);
  fs.Load(Fixture(Durability::kPosix, {{"h", "o"}}));
  ASSERT_TRUE(WriteNew(&fs, "/r/t", "n", true).ok());
  ASSERT_TRUE(fs.Replace("/r/t", "/r/h").ok());
  ASSERT_EQ(1u, fs.placed().size());
  // The record carries the target's name, not the working file's, and WriteNew adds nothing to it.
  EXPECT_EQ("/r/h", fs.placed()[0].first);
  EXPECT_EQ("n", fs.placed()[0].second);
}

}  // namespace
}  // namespace test
}  // namespace tovalmere
