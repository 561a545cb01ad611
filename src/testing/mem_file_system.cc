// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/mem_file_system.h"

#include <algorithm>
#include <cstring>

namespace tovalmere {
namespace test {

namespace {

// 2024-03-01 12:00:00, packed as RawFile::DosTime packs it.
constexpr int32_t kDefaultClock = static_cast<int32_t>(
    (((2024 - 1980) << 9 | 3 << 5 | 1) << 16) | (12 << 11));

// The order in which NTFS lists a folder, as the POSIX layer copies it:
// "." and ".." first, then names with ASCII letters compared as upper case,
// ties broken by the bytes.
bool ListedBefore(const std::string& a, const std::string& b) {
  // The two dot entries get ranks 0 and 1, so they lead whatever characters the other names start
  // with.
  auto rank = [](const std::string& n) {
    return n == "." ? 0 : n == ".." ? 1 : 2;
  };
  const int ra = rank(a), rb = rank(b);
  // Equal ranks below 2 mean both names are the same dot entry; the result is then false, as
  // std::sort requires for equal elements.
  if (ra != rb || ra < 2) return ra < rb;
  // Folding to upper case rather than lower matters for the characters between 'Z' and 'a': "ab"
  // comes before "a_" because 'B' (66) is below '_' (95), while a bytewise compare would put "a_"
  // first.
  auto upper = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
  };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Reached only when the names differ at most in ASCII case. "A" then comes before "a", which
  // keeps the order the same from run to run.
  return a < b;
}

// Compares each name in one change with each name in the other. MakeFolderDurable uses this to
// find the earlier changes that a later one builds on.
bool SharesName(const NameChange& a, const NameChange& b, char separator) {
  for (const auto& x : a.names) {
    for (const auto& y : b.names) {
      if (NamesMeet(x.first, y.first, separator)) return true;
    }
  }
  return false;
}

// The folder that holds the file or folder (ending in separator) path.
std::string ParentOf(const std::string& path, char separator) {
  // Folder names carry a trailing separator, which has to go first or FolderOf would give the
  // folder itself: "/a/b/" becomes "/a/b", whose folder is "/a/".
  if (!path.empty() && path.back() == separator)
    return FolderOf(path.substr(0, path.size() - 1), separator);
  return FolderOf(path, separator);
}

// A plain prefix test, so folder must end with the separator; with "/a" instead of "/a/", the path
// "/ab/x" would pass too. The folder's own entry counts as under itself.
bool Under(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size(), folder) == 0;
}

// Entries take effect in list order, so the last one for a path wins. kNoNode drops the name; any
// other value, kFolderNode included, adds the name or points it at another node.
void Apply(const NameChange& change, std::map<std::string, int>* names) {
  for (const auto& [path, node] : change.names) {
    if (node == kNoNode) {
      names->erase(path);
    } else {
      (*names)[path] = node;
    }
  }
}

}  // namespace

const char* DurabilityName(Durability d) {
  return d == Durability::kPosix ? "posix" : "windows";
}

// An open handle on one node of the file system. It holds the node's index, not its name, so it
// keeps working on the same bytes after the name is moved, replaced or removed. Each handle has
// its own position, and every operation fails once the handle is closed or the power is gone. The
// MemFileSystem must outlive it, since even the destructor updates open_.
class MemFileSystem::File final : public RawFile {
 public:
  File(MemFileSystem* fs, int node, std::string path, Access access)
      : fs_(fs), node_(node), path_(std::move(path)), access_(access) {
    // Counts the handles on each node. The Windows checks for a sharing violation in Replace,
    // Remove, RenameFolder and RemoveTree look here.
    ++fs_->open_[node_];
  }
  ~File() override {
    if (!closed_) Release();
  }

  Status Read(char* dst, size_t n, size_t* got) override {
    *got = 0;
    Status s = Usable();
    if (!s.ok()) return s;
    if (access_ == Access::kWrite)
      return Status::IOError(path_, "not open for reading");
    const std::string& bytes = node().bytes;
    // At or past the end, the read succeeds with *got at 0. Near it, the read is short: with 10
    // bytes, position 8 and n 4, it gives 2 bytes and moves to 10.
    if (pos_ < bytes.size()) {
      *got = std::min(n, bytes.size() - static_cast<size_t>(pos_));
      std::memcpy(dst, bytes.data() + pos_, *got);
      pos_ += *got;
    }
    return Status::OK();
  }

  Status Write(const char* src, size_t n) override {
    Status s = Usable();
    if (!s.ok()) return s;
    if (access_ == Access::kRead)
      return Status::IOError(path_, "not open for writing");
    // The step is counted before the bytes change, so a power cut here leaves out the whole write
    // and not just a part of it.
    if (!fs_->Step("write " + path_)) return fs_->Lost(path_);
    std::string& bytes = node().bytes;
    // A write beyond the end fills the gap with zeros: with 3 bytes, position 5 and n 2, the file
    // grows to 7 bytes, and bytes 3 and 4 are zero.
    if (bytes.size() < pos_ + n)
      bytes.resize(static_cast<size_t>(pos_ + n), '\0');
    std::memcpy(&bytes[static_cast<size_t>(pos_)], src, n);
    pos_ += n;
    fs_->Touch(&node());
    return Status::OK();
  }

  Status Seek(uint64_t offset) override {
    Status s = Usable();
    // An offset past the end is accepted, and the size stays as it is until a write. Moving the
    // position changes nothing on the disk, so it is not a step.
    if (s.ok()) pos_ = offset;
    return s;
  }

  Status Size(uint64_t* size) override {
    *size = 0;
    Status s = Usable();
    if (s.ok()) *size = node().bytes.size();
    return s;
  }

  Status Truncate(uint64_t size) override {
    Status s = Usable();
    if (!s.ok()) return s;
    if (access_ == Access::kRead)
      return Status::IOError(path_, "not open for writing");
    if (!fs_->Step("truncate " + path_)) return fs_->Lost(path_);
    std::string& bytes = node().bytes;
    // Only shortens: a size at or above the present one leaves the bytes alone, though the step is
    // still counted. The position does not move.
    if (size < bytes.size()) bytes.resize(static_cast<size_t>(size));
    fs_->Touch(&node());
    return Status::OK();
  }

  // Makes the contents and the time stamp durable, but not the name. A newly created file also
  // needs its name change taken out of disk_.pending, by MakeFolderDurable or CommitJournal,
  // before the durable names know it.
  Status Sync() override {
    Status s = Usable();
    if (!s.ok()) return s;
    if (!fs_->Step("sync " + path_)) return fs_->Lost(path_);
    node().durable = node().bytes;
    node().durable_dos_time = node().dos_time;
    node().unsynced_changes = 0;
    return Status::OK();
  }

  Status DosTime(int32_t* stamp) override {
    *stamp = -1;
    Status s = Usable();
    if (s.ok()) *stamp = node().dos_time;
    return s;
  }

  Status Identity(FileIdentity* id) override {
    *id = FileIdentity();
    Status s = Usable();
    if (s.ok()) *id = fs_->IdentityOf(node_);
    return s;
  }

  // Gives up the handle even when the power is gone and an error is returned, so the counts in
  // open_ stay right. A second Close fails without counting down again.
  Status Close() override {
    if (closed_) return Status::IOError(path_, "file is closed");
    Release();
    return fs_->lost_ ? fs_->Lost(path_) : Status::OK();
  }

 private:
  // Looked up anew on each use, because NewNode can make the vector move its elements. A reference
  // kept while another file is created could dangle.
  FileNode& node() { return fs_->disk_.nodes[static_cast<size_t>(node_)]; }
  Status Usable() const {
    if (closed_) return Status::IOError(path_, "file is closed");
    return fs_->lost_ ? fs_->Lost(path_) : Status::OK();
  }
  void Release() {
    closed_ = true;
    // The entry has to go at zero, since the sharing checks ask open_.count(id), which would still
    // find an entry holding 0.
    if (--fs_->open_[node_] == 0) fs_->open_.erase(node_);
  }

  MemFileSystem* const fs_;
  const int node_;
  const std::string path_;
  const Access access_;
  uint64_t pos_ = 0;
  bool closed_ = false;
};

MemFileSystem::MemFileSystem(Durability durability)
    : durability_(durability), clock_(kDefaultClock) {
  // CrashImages is given only disk_ and a limit, so the separator and the journal rule have to
  // travel inside disk_.
  disk_.separator = Separator();
  disk_.journal = durability == Durability::kWindows;
}

char MemFileSystem::Separator() const {
  return durability_ == Durability::kPosix ? '/' : '\\';
}

// Starts from a disk at rest: bytes and durable bytes agree, the live names equal the durable
// ones, and no name change is pending. Call it with no File open, because a handle keeps its node
// index, and after this the index would stand for another node or none.
void MemFileSystem::Load(const DiskImage& image) {
  disk_.folders.clear();
  disk_.nodes.clear();
  disk_.durable_names.clear();
  disk_.pending.clear();
  for (const std::string& folder : image.folders)
    disk_.durable_names[folder] = kFolderNode;
  for (const auto& [path, file] : image.files) {
    FileNode node;
    node.bytes = node.durable = file.bytes;
    node.dos_time = node.durable_dos_time = file.dos_time;
    node.read_only = file.read_only;
    disk_.durable_names[path] = static_cast<int>(disk_.nodes.size());
    disk_.nodes.push_back(std::move(node));
  }
  // Copied only after both loops have filled durable_names; otherwise the live view would miss the
  // loaded files.
  live_ = disk_.durable_names;
  open_.clear();
  CutPowerAt(0);
}

// Shows the live state, with changes that no sync has made durable yet. It does not look at lost_,
// so it also works after a power cut.
DiskImage MemFileSystem::Live() const {
  DiskImage image;
  image.separator = Separator();
  image.folders = disk_.folders;
  for (const auto& [path, id] : live_) {
    if (id == kFolderNode) {
      image.folders.insert(path);
      continue;
    }
    const FileNode& node = disk_.nodes[static_cast<size_t>(id)];
    image.files[path] = FileImage{node.bytes, node.dos_time, node.read_only};
  }
  return image;
}

// Steps count from 1: with n 3, two steps take effect and the third fails. With 0 no cut comes,
// since Step counts up before it compares. The call also brings the power back and empties the log
// and placed_, but leaves the files, the names and the pending changes as they were.
void MemFileSystem::CutPowerAt(int n) {
  cut_at_ = n;
  steps_ = 0;
  lost_ = false;
  log_.clear();
  placed_.clear();
}

std::vector<DiskImage> MemFileSystem::CrashImages(size_t limit) const {
  return test::CrashImages(disk_, limit);
}

// Callers change the disk only after this returns true, so the step that meets the cut has no
// effect at all. Once the power is gone, later calls return false without being counted or logged,
// which leaves the power cut as the last line of the log.
bool MemFileSystem::Step(const std::string& what) {
  if (lost_) return false;
  ++steps_;
  if (steps_ == cut_at_) {
    lost_ = true;
    log_.push_back(std::to_string(steps_) + " power cut before: " + what);
    return false;
  }
  log_.push_back(std::to_string(steps_) + " " + what);
  return true;
}

Status MemFileSystem::Lost(const std::string& path) const {
  return Status::IOError(path, "the power is gone");
}

// Finds files only; a folder's entry gives kNoNode, just like a missing name. Callers that must
// tell the two apart ask FolderExists as well.
int MemFileSystem::Find(const std::string& path) const {
  auto it = live_.find(path);
  return it == live_.end() || it->second == kFolderNode ? kNoNode : it->second;
}

// Expects the trailing separator, since folders are stored that way. A folder may be known from
// disk_.folders or from a kFolderNode entry in live_, so both are asked.
bool MemFileSystem::FolderExists(const std::string& folder) const {
  auto it = live_.find(folder);
  return disk_.folders.count(folder) > 0 ||
         (it != live_.end() && it->second == kFolderNode);
}

// Adding a node can move the others in memory, so references into disk_.nodes must be taken after
// this call.
int MemFileSystem::NewNode() {
  FileNode node;
  node.dos_time = node.durable_dos_time = clock_;
  disk_.nodes.push_back(node);
  return static_cast<int>(disk_.nodes.size() - 1);
}

// Every change of names goes through here, creations and removals included. It shows in live_ at
// once but waits in disk_.pending before it reaches the durable names. Names that must change
// together belong in one call, because a NameChange is applied as a whole.
void MemFileSystem::Rename(const std::string& what,
                           std::vector<std::pair<std::string, int>> names) {
  NameChange change{std::move(names), what};
  Apply(change, &live_);
  disk_.pending.push_back(std::move(change));
}

// Makes durable the pending changes that touch a name directly in folder, along with the earlier
// changes they depend on. Take three pending changes: create /t/x, rename /t/x to /d/x, create
// /t/y. Syncing /d/ marks the rename, and the rename marks the first creation because they share
// /t/x. The creation of /t/y came later and stays pending.
void MemFileSystem::MakeFolderDurable(const std::string& folder) {
  std::vector<NameChange>& pending = disk_.pending;
  std::vector<char> durable(pending.size(), 0);
  // Goes from the newest to the oldest, so that a change marked here is itself visited later and
  // marks its own predecessors. One pass then follows a whole chain of renames.
  for (size_t j = pending.size(); j-- > 0;) {
    for (const auto& entry : pending[j].names) {
      if (ParentOf(entry.first, Separator()) == folder) durable[j] = 1;
    }
    if (!durable[j]) continue;
    for (size_t i = 0; i < j; ++i) {
      if (SharesName(pending[i], pending[j], Separator())) durable[i] = 1;
    }
  }
  std::vector<NameChange> still;
  // Applied oldest first, so that where two changes set the same name the later one wins. The rest
  // keep their order for the next sync.
  for (size_t i = 0; i < pending.size(); ++i) {
    if (durable[i]) {
      Apply(pending[i], &disk_.durable_names);
    } else {
      still.push_back(std::move(pending[i]));
    }
  }
  pending.swap(still);
}

// Makes the oldest n changes durable in the order they were made, whatever folder they are in. n
// must not exceed the number of pending changes.
void MemFileSystem::CommitJournal(size_t n) {
  std::vector<NameChange>& pending = disk_.pending;
  for (size_t i = 0; i < n; ++i) Apply(pending[i], &disk_.durable_names);
  pending.erase(pending.begin(),
                pending.begin() + static_cast<std::ptrdiff_t>(n));
}

Status MemFileSystem::OpenExisting(const std::string& path, Access access,
                                   Share /*share*/,
                                   std::unique_ptr<RawFile>* file) {
  file->reset();
  if (lost_) return Lost(path);
  const int id = Find(path);
  if (id == kNoNode) {
    if (FolderExists(path + Separator()))
      return Status::IOError(path, "is a folder");
    return Status::NotFound(path, "no such file");
  }
  // A read-only file can still be opened for reading; only access that includes writing is
  // refused.
  if (access != Access::kRead &&
      disk_.nodes[static_cast<size_t>(id)].read_only) {
    return Status::ReadOnly(path, "file is read-only");
  }
  file->reset(new File(this, id, path, access));
  return Status::OK();
}

Status MemFileSystem::Create(const std::string& path,
                             std::unique_ptr<RawFile>* file) {
  file->reset();
  if (lost_) return Lost(path);
  if (!FolderExists(FolderOf(path, Separator())))
    return Status::NotFound(path, "no such folder");
  if (FolderExists(path + Separator()))
    return Status::IOError(path, "is a folder");
  int id = Find(path);
  // An existing file is emptied in place and keeps its node, so other handles on it, and other
  // names given by KeepAs, see it empty too. The durable bytes stay until a sync.
  if (id != kNoNode) {
    FileNode& node = disk_.nodes[static_cast<size_t>(id)];
    if (node.read_only) return Status::IOError(path, "file is read-only");
    if (!Step("create " + path + " (emptied)")) return Lost(path);
    node.bytes.clear();
    Touch(&node);
  } else {
    if (!Step("create " + path)) return Lost(path);
    id = NewNode();
    Rename("create " + path, {{path, id}});
  }
  file->reset(new File(this, id, path, Access::kReadWrite));
  return Status::OK();
}

// True for files and folders, the latter with or without the trailing separator. After a power cut
// it is false for everything, so false alone does not prove that a name is free.
bool MemFileSystem::Exists(const std::string& path) {
  if (lost_) return false;
  return Find(path) != kNoNode || FolderExists(path) ||
         FolderExists(path + Separator());
}

Status MemFileSystem::List(const std::string& folder,
                           std::vector<std::string>* names) {
  names->clear();
  if (lost_) return Lost(folder);
  if (!FolderExists(folder)) return Status::NotFound(folder, "no such folder");
  names->push_back(".");
  names->push_back("..");
  for (const auto& entry : live_) {
    if (entry.first == folder ||
        ParentOf(entry.first, Separator()) != folder) {
      continue;
    }
    // Turns the full path into a bare name: in "/d/", the entry "/d/sub/" gives "sub/", and
    // dropping the separator leaves "sub".
    std::string name = entry.first.substr(folder.size());
    if (entry.second == kFolderNode) name.pop_back();
    names->push_back(name);
  }
  for (const std::string& f : disk_.folders) {
    const std::string bare = f.substr(0, f.size() - 1);
    if (f != folder && FolderOf(bare, Separator()) == folder) {
      names->push_back(NameOf(bare, Separator()));
    }
  }
  std::sort(names->begin(), names->end(), ListedBefore);
  return Status::OK();
}

// Works in three steps, so a power cut can leave the target untouched, empty, or fully written but
// not yet synced. The target also takes over the source's time stamp and read-only mark.
Status MemFileSystem::Copy(const std::string& from, const std::string& to) {
  if (lost_) return Lost(from);
  const int src = Find(from);
  if (src == kNoNode) return Status::NotFound(from, "no such file");
  if (!FolderExists(FolderOf(to, Separator())))
    return Status::NotFound(to, "no such folder");
  int dst = Find(to);
  // Compares nodes, not paths, so it also catches a second name made by KeepAs. Emptying the
  // target would otherwise destroy the source before it is read.
  if (dst == src)
    return Status::IOError(to, "source and target are the same file");
  if (dst != kNoNode && disk_.nodes[static_cast<size_t>(dst)].read_only) {
    return Status::IOError(to, "file is read-only");
  }
  const std::string what = "copy " + from + " -> " + to;
  if (dst == kNoNode) {
    if (!Step(what + ": create")) return Lost(to);
    dst = NewNode();
    Rename("create " + to, {{to, dst}});
  } else {
    if (!Step(what + ": empty")) return Lost(to);
    disk_.nodes[static_cast<size_t>(dst)].bytes.clear();
  }
  if (!Step(what + ": write")) return Lost(to);
  // These references are taken after NewNode has run, as adding a node may move the others.
  const FileNode& source = disk_.nodes[static_cast<size_t>(src)];
  FileNode& target = disk_.nodes[static_cast<size_t>(dst)];
  target.bytes = source.bytes;
  ++target.version;
  target.dos_time = source.dos_time;
  target.read_only = source.read_only;
  // file_posix.cc fsyncs the copy; file_win32.cc flushes what CopyFileA
  // left in the cache.
  if (!Step(what + ": sync")) return Lost(to);
  // Only the contents are durable now. If the target was created here, its name is still in
  // disk_.pending until a folder sync or a journal commit.
  target.durable = target.bytes;
  target.durable_dos_time = target.dos_time;
  target.unsynced_changes = 0;
  return Status::OK();
}

Status MemFileSystem::Replace(const std::string& from, const std::string& to) {
  if (lost_) return Lost(from);
  const int src = Find(from);
  if (src == kNoNode) return Status::NotFound(from, "no such file");
  const std::string folder = FolderOf(to, Separator());
  if (!FolderExists(folder)) return Status::NotFound(to, "no such folder");
  if (FolderExists(to + Separator())) return Status::IOError(to, "is a folder");
  const int dst = Find(to);
  // Both names already stand for the same node. As with POSIX rename, this succeeds and leaves
  // both in place, without a step.
  if (dst == src) return Status::OK();
  if (durability_ == Durability::kWindows) {
    if (open_.count(src) || (dst != kNoNode && open_.count(dst))) {
      return Status::IOError(from + " -> " + to, "sharing violation");
    }
    if (dst != kNoNode && disk_.nodes[static_cast<size_t>(dst)].read_only) {
      return Status::IOError(from + " -> " + to, "access denied");
    }
  }
  const std::string what =
      (durability_ == Durability::kPosix ? "rename " : "move ") + from +
      " -> " + to;
  if (!Step(what)) return Lost(from);
  // Losing the old name and gaining the new one form a single change, so neither Apply nor a
  // folder sync can split them. The node that to had before stays in disk_.nodes, where open
  // handles can still reach it.
  Rename(what, {{from, kNoNode}, {to, src}});
  placed_.emplace_back(to, disk_.nodes[static_cast<size_t>(src)].bytes);
  if (durability_ == Durability::kWindows) {
    // Commits every pending change, not just this move, so earlier creations and removals in other
    // folders become durable with it.
    CommitJournal(disk_.pending.size());
    return Status::OK();
  }
  if (unsynced_) return Status::OK();
  // The rename has already happened in live_ by this point. A cut here returns an error although
  // to has the new contents; the change is then merely pending, and the old state may still be the
  // durable one.
  if (!Step("sync folder " + folder)) return Lost(to);
  MakeFolderDurable(folder);
  return Status::OK();
}

// Takes away the name only; the node stays for handles that are open and for other names. The
// removal remains pending under both durabilities until something later makes it durable.
Status MemFileSystem::Remove(const std::string& path) {
  if (lost_) return Lost(path);
  const int id = Find(path);
  if (id == kNoNode) return Status::NotFound(path, "no such file");
  if (durability_ == Durability::kWindows) {
    if (open_.count(id)) return Status::IOError(path, "sharing violation");
    if (disk_.nodes[static_cast<size_t>(id)].read_only) {
      return Status::IOError(path, "access denied");
    }
  }
  if (!Step("remove " + path)) return Lost(path);
  Rename("remove " + path, {{path, kNoNode}});
  return Status::OK();
}

// mtime_ns carries the node's version count and not a time, so two versions of equal length still
// differ. The index is the node number plus one, which gives node 0 the index 1.
FileIdentity MemFileSystem::IdentityOf(int id) const {
  const FileNode& node = disk_.nodes[static_cast<size_t>(id)];
  FileIdentity identity;
  identity.size = node.bytes.size();
  identity.mtime_ns = static_cast<int64_t>(node.version);
  // Windows tells a file by its folder entry only: size and time.
  if (durability_ == Durability::kPosix)
    identity.index = static_cast<uint64_t>(id) + 1;
  return identity;
}

Status MemFileSystem::Identity(const std::string& path, FileIdentity* id) {
  *id = FileIdentity();
  if (lost_) return Lost(path);
  const int node = Find(path);
  if (node == kNoNode) return Status::NotFound(path, "no such file");
  *id = IdentityOf(node);
  return Status::OK();
}

Status MemFileSystem::Exchange(const std::string& a, const std::string& b) {
  if (lost_) return Lost(a);
  if (durability_ == Durability::kWindows) {
    return Status::NotSupported(a + " <-> " + b,
                                "Windows cannot swap two files");
  }
  const int na = Find(a), nb = Find(b);
  if (na == kNoNode) return Status::NotFound(a, "no such file");
  if (nb == kNoNode) return Status::NotFound(b, "no such file");
  const std::string what = "exchange " + a + " <-> " + b;
  if (!Step(what)) return Lost(a);
  // Both names change in one entry. That is why syncing the folder of b alone is enough, even when
  // a is in another folder.
  Rename(what, {{a, nb}, {b, na}});
  placed_.emplace_back(b, disk_.nodes[static_cast<size_t>(na)].bytes);
  if (unsynced_) return Status::OK();
  const std::string folder = FolderOf(b, Separator());
  if (!Step("sync folder " + folder)) return Lost(b);
  MakeFolderDurable(folder);
  return Status::OK();
}

Status MemFileSystem::MoveNew(const std::string& from, const std::string& to) {
  if (lost_) return Lost(from);
  const int src = Find(from);
  if (src == kNoNode) return Status::NotFound(from, "no such file");
  if (Exists(to)) return Status::Exists(to, "exists already");
  const std::string what = "move " + from + " -> " + to + " (new name)";
  if (!Step(what)) return Lost(from);
  Rename(what, {{from, kNoNode}, {to, src}});
  placed_.emplace_back(to, disk_.nodes[static_cast<size_t>(src)].bytes);
  if (durability_ == Durability::kWindows) {
    CommitJournal(disk_.pending.size());
    return Status::OK();
  }
  if (unsynced_) return Status::OK();
  const std::string folder = FolderOf(to, Separator());
  if (!Step("sync folder " + folder)) return Lost(to);
  MakeFolderDurable(folder);
  return Status::OK();
}

Status MemFileSystem::KeepAs(const std::string& path,
                             const std::string& backup) {
  if (lost_) return Lost(path);
  const int node = Find(path);
  if (node == kNoNode) return Status::NotFound(path, "no such file");
  if (Exists(backup)) return Status::IOError(backup, "exists already");
  const std::string what = "link " + path + " -> " + backup;
  if (!Step(what)) return Lost(backup);
  // Acts like a hard link: both names stand for one node, so a write through either shows in both.
  // They part when one name is pointed at another node, as Replace does to its target.
  Rename(what, {{backup, node}});
  // The new name stays pending here until a later move commits the journal.
  if (durability_ == Durability::kWindows) return Status::OK();
  const std::string folder = FolderOf(backup, Separator());
  if (!Step("sync folder " + folder)) return Lost(backup);
  MakeFolderDurable(folder);
  return Status::OK();
}

// The plain calls with their folder sync left to SyncFolder.
Status MemFileSystem::ReplaceUnsynced(const std::string& from,
                                      const std::string& to) {
  // Read by Replace just before its folder sync, and cleared again whatever status comes back. It
  // makes no difference under kWindows, where the journal is committed before the flag is looked
  // at.
  unsynced_ = true;
  const Status s = Replace(from, to);
  unsynced_ = false;
  return s;
}

Status MemFileSystem::ExchangeUnsynced(const std::string& a,
                                       const std::string& b) {
  unsynced_ = true;
  const Status s = Exchange(a, b);
  unsynced_ = false;
  return s;
}

Status MemFileSystem::MoveNewUnsynced(const std::string& from,
                                      const std::string& to) {
  unsynced_ = true;
  const Status s = MoveNew(from, to);
  unsynced_ = false;
  return s;
}

Status MemFileSystem::SyncFolder(const std::string& folder) {
  if (lost_) return Lost(folder);
  // Counts no step and leaves pending changes pending, so the same calls can have different step
  // numbers under the two durabilities.
  if (durability_ == Durability::kWindows) return Status::OK();
  if (!Step("sync folder " + folder)) return Lost(folder);
  MakeFolderDurable(folder);
  return Status::OK();
}


Status MemFileSystem::MakeFolder(const std::string& path) {
  if (lost_) return Lost(path);
  if (!FolderExists(FolderOf(path, Separator())))
    return Status::NotFound(path, "no such folder");
  if (Exists(path)) return Status::Exists(path, "exists already");
  if (!Step("make folder " + path)) return Lost(path);
  // The path comes without a trailing separator, but the entry is stored with one; FolderExists
  // and List rely on that.
  Rename("make folder " + path, {{path + Separator(), kFolderNode}});
  return Status::OK();
}

bool MemFileSystem::IsFolder(const std::string& path) {
  return !lost_ && FolderExists(path + Separator());
}

// Lists the name changes that carry the tree from over to to: first every old name with kNoNode,
// then every new name with its node. For /d/a to /d/b, the entry /d/a/ becomes /d/b/ and /d/a/x
// becomes /d/b/x. Nothing is changed here.
std::vector<std::pair<std::string, int>> MemFileSystem::Moved(
    const std::string& from, const std::string& to) const {
  std::vector<std::pair<std::string, int>> names;
  const std::string a = from + Separator(), b = to + Separator();
  for (const auto& [path, id] : live_) {
    if (!Under(path, a)) continue;
    names.emplace_back(path, kNoNode);
  }
  for (const auto& [path, id] : live_) {
    if (Under(path, a)) names.emplace_back(b + path.substr(a.size()), id);
  }
  return names;
}

Status MemFileSystem::RenameFolder(const std::string& from,
                                   const std::string& to) {
  if (lost_) return Lost(from);
  if (!FolderExists(from + Separator()))
    return Status::NotFound(from, "no such folder");
  if (!FolderExists(FolderOf(to, Separator())))
    return Status::NotFound(to, "no such folder");
  if (Exists(to)) return Status::Exists(to, "exists already");
  if (durability_ == Durability::kWindows) {
    for (const auto& [path, id] : live_) {
      // Folder entries have no node index, hence the test for id >= 0. A single open file anywhere
      // in the tree is enough to refuse the move.
      if (id >= 0 && Under(path, from + Separator()) && open_.count(id))
        return Status::IOError(path, "sharing violation");
    }
  }
  const std::string what = "rename folder " + from + " -> " + to;
  if (!Step(what)) return Lost(from);
  Rename(what, Moved(from, to));
  // MoveFileExA with MOVEFILE_WRITE_THROUGH.
  if (durability_ == Durability::kWindows)
    CommitJournal(disk_.pending.size());
  return Status::OK();
}

Status MemFileSystem::ExchangeFolders(const std::string& a,
                                      const std::string& b) {
  if (lost_) return Lost(a);
  if (durability_ == Durability::kWindows)
    return Status::NotSupported(a + " <-> " + b,
                                "Windows cannot swap two folders");
  if (!FolderExists(a + Separator())) return Status::NotFound(a, "no folder");
  if (!FolderExists(b + Separator())) return Status::NotFound(b, "no folder");
  const std::string what = "exchange folders " + a + " <-> " + b;
  if (!Step(what)) return Lost(a);
  // Both trees change at once: every old name is dropped unless the other
  // tree brings one under it.
  std::map<std::string, int> merged;
  // If a holds x, and b holds x and y, the result gives a/x and a/y the nodes from b, gives b/x
  // the node from a, and drops b/y. Applying the two lists one after the other would lose b/x,
  // because the second list removes it after the first has set it.
  for (const auto& moves : {Moved(a, b), Moved(b, a)}) {
    for (const auto& entry : moves) {
      if (entry.second == kNoNode) merged.emplace(entry.first, kNoNode);
    }
  }
  for (const auto& moves : {Moved(a, b), Moved(b, a)}) {
    for (const auto& entry : moves) {
      if (entry.second != kNoNode) merged[entry.first] = entry.second;
    }
  }
  Rename(what, std::vector<std::pair<std::string, int>>(merged.begin(),
                                                         merged.end()));
  return Status::OK();
}

Status MemFileSystem::RemoveTree(const std::string& path) {
  if (lost_) return Lost(path);
  const std::string folder = path + Separator();
  // A missing path counts as success, and a plain file is handed to Remove with its own checks.
  if (!FolderExists(folder)) return Find(path) == kNoNode ? Status::OK() : Remove(path);
  // Works on a copy, because Rename erases entries from live_, which must not happen while a loop
  // walks it.
  std::vector<std::pair<std::string, int>> inside;
  for (const auto& entry : live_) {
    if (Under(entry.first, folder)) inside.push_back(entry);
  }
  // Files first, then the folders, the deepest first, as a walk does.
  std::stable_sort(inside.begin(), inside.end(),
                   [](const std::pair<std::string, int>& x,
                      const std::pair<std::string, int>& y) {
                     // A folder's path is longer than that of the folder around it, so sorting by
                     // length puts /d/t/a/ before /d/t/, and the root of the tree goes last.
                     if ((x.second == kFolderNode) != (y.second == kFolderNode))
                       return y.second == kFolderNode;
                     return x.first.size() > y.first.size();
                   });
  for (const auto& [name, id] : inside) {
    if (durability_ == Durability::kWindows && id >= 0 && open_.count(id))
      return Status::IOError(name, "sharing violation");
    const std::string what = "remove " + name;
    // Each name is a step of its own, so a power cut or a sharing violation midway leaves the tree
    // partly removed.
    if (!Step(what)) return Lost(name);
    Rename(what, {{name, kNoNode}});
  }
  return Status::OK();
}

// Does by path what File::Sync does through a handle: contents and time stamp become durable,
// while a pending name stays pending.
Status MemFileSystem::SyncFile(const std::string& path) {
  if (lost_) return Lost(path);
  const int id = Find(path);
  if (id == kNoNode) return Status::NotFound(path, "no such file");
  if (!Step("sync " + path)) return Lost(path);
  FileNode& node = disk_.nodes[static_cast<size_t>(id)];
  node.durable = node.bytes;
  node.durable_dos_time = node.dos_time;
  node.unsynced_changes = 0;
  return Status::OK();
}

}  // namespace test
}  // namespace tovalmere
