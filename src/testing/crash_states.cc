// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "testing/crash_states.h"

#include <algorithm>

namespace tovalmere {
namespace test {

namespace {

// Pending name changes: which survive the cut, one flag per change.
using Survivors = std::vector<char>;

// Exhaustive up to this many unordered changes (2^n sets to test).
constexpr size_t kMaxExhaustiveChanges = 10;

}  // namespace

bool NamesMeet(const std::string& a, const std::string& b, char separator) {
  if (a == b) return true;
  const std::string& shorter = a.size() < b.size() ? a : b;
  const std::string& longer = a.size() < b.size() ? b : a;
  return !shorter.empty() && shorter.back() == separator &&
         longer.compare(0, shorter.size(), shorter) == 0;
}

namespace {

// For every pending change, the earlier ones it needs: those that touched
// one of its names, or a folder that holds one.
std::vector<std::vector<size_t>> Needs(const std::vector<NameChange>& pending,
                                       char separator) {
  std::vector<std::vector<size_t>> needs(pending.size());
  for (size_t j = 0; j < pending.size(); ++j) {
    for (size_t i = 0; i < j; ++i) {
      bool shared = false;
      for (const auto& a : pending[i].names) {
        for (const auto& b : pending[j].names)
          shared = shared || NamesMeet(a.first, b.first, separator);
      }
      if (shared) needs[j].push_back(i);
    }
  }
  return needs;
}

bool Closed(const Survivors& s, const std::vector<std::vector<size_t>>& needs) {
  for (size_t j = 0; j < s.size(); ++j) {
    if (!s[j]) continue;
    for (size_t i : needs[j]) {
      if (!s[i]) return false;
    }
  }
  return true;
}

// A deterministic generator, the same on every platform and library.
class Lcg {
 public:
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  size_t Below(size_t n) { return n == 0 ? 0 : Next() % n; }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// The sets of pending changes that may survive. The first *mandatory of
// them must be tried whatever the limit: all lost, all kept, and each
// change flipped from either (each alone with what it needs; all but it
// and what needs it). The rest are every other closed set when there are
// few changes, a random choice of them when there are many.
std::vector<Survivors> SurvivorSets(const DiskState& disk, Lcg* rng,
                                    size_t* mandatory) {
  const size_t n = disk.pending.size();
  std::vector<Survivors> sets;
  auto add = [&sets](const Survivors& s) {
    if (std::find(sets.begin(), sets.end(), s) == sets.end()) sets.push_back(s);
  };
  add(Survivors(n, 0));
  add(Survivors(n, 1));
  if (disk.journal) {
    for (size_t k = 1; k < n; ++k) {
      Survivors s(n, 0);
      std::fill(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(k), 1);
      add(s);
    }
    *mandatory = sets.size();
    return sets;
  }
  const auto needs = Needs(disk.pending, disk.separator);
  // A change whose needs did not survive does not survive either.
  auto close_down = [&needs](Survivors* s) {
    for (size_t j = 0; j < s->size(); ++j) {
      for (size_t k : needs[j]) {
        if (!(*s)[k]) (*s)[j] = 0;
      }
    }
  };
  for (size_t i = 0; i < n; ++i) {
    Survivors only(n, 0), but(n, 1);
    only[i] = 1;
    for (size_t j = n; j-- > 0;) {
      if (only[j]) {
        for (size_t k : needs[j]) only[k] = 1;
      }
    }
    but[i] = 0;
    close_down(&but);
    add(only);
    add(but);
  }
  *mandatory = sets.size();
  if (n <= kMaxExhaustiveChanges) {
    for (uint32_t mask = 1; mask + 1 < (1u << n); ++mask) {
      Survivors s(n);
      for (size_t i = 0; i < n; ++i) s[i] = (mask >> i) & 1;
      if (Closed(s, needs)) add(s);
    }
    return sets;
  }
  for (int round = 0; round < 32; ++round) {
    Survivors s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(rng->Below(2));
    close_down(&s);
    add(s);
  }
  return sets;
}

struct Version {
  std::string bytes;
  int32_t dos_time;
};

// One choice per dimension: [0] the survivor set, [1 + k] the version of
// the k-th node whose bytes were not all synced.
using Choice = std::vector<size_t>;

DiskImage Materialize(const DiskState& disk, const std::vector<Survivors>& sets,
                      const std::vector<int>& dirty,
                      const std::vector<std::vector<Version>>& versions,
                      const Choice& c) {
  std::map<std::string, int> names = disk.durable_names;
  const Survivors& kept = sets[c[0]];
  for (size_t i = 0; i < disk.pending.size(); ++i) {
    if (!kept[i]) continue;
    for (const auto& [path, node] : disk.pending[i].names) {
      if (node == kNoNode) {
        names.erase(path);
      } else {
        names[path] = node;
      }
    }
  }
  DiskImage image;
  image.separator = disk.separator;
  image.folders = disk.folders;
  for (const auto& [path, id] : names) {
    if (id == kFolderNode) {
      image.folders.insert(path);
      continue;
    }
    const FileNode& node = disk.nodes[static_cast<size_t>(id)];
    FileImage file{node.bytes, node.dos_time, node.read_only};
    auto at = std::find(dirty.begin(), dirty.end(), id);
    if (at != dirty.end()) {
      const Version& v = versions[static_cast<size_t>(at - dirty.begin())]
                                 [c[1 + (at - dirty.begin())]];
      file.bytes = v.bytes;
      file.dos_time = v.dos_time;
    }
    image.files[path] = file;
  }
  return image;
}

// A key that tells two images apart, for leaving out repeats.
std::string Key(const DiskImage& image) {
  std::string key;
  for (const std::string& folder : image.folders) {
    key += folder;
    key += '\0';
  }
  for (const auto& [path, file] : image.files) {
    key += path;
    key += '\0';
    key += std::to_string(file.bytes.size()) + ":" + file.bytes;
    key += std::to_string(file.dos_time) + (file.read_only ? "r" : "w");
    key += '\0';
  }
  return key;
}

}  // namespace

namespace {

std::vector<std::string> Unique(std::vector<std::string> v) {
  std::vector<std::string> unique;
  for (std::string& s : v) {
    if (std::find(unique.begin(), unique.end(), s) == unique.end())
      unique.push_back(std::move(s));
  }
  return unique;
}

}  // namespace

std::vector<std::string> TornVersions(const std::string& durable,
                                      const std::string& now, bool one_write) {
  std::vector<std::string> v = {durable, now};
  if (now.size() < durable.size() && durable.compare(0, now.size(), now) == 0) {
    // Cut shorter: the size changes at once, the bytes kept stay.
    return v;
  }
  if (now.size() == durable.size()) {
    // Written over in place: each block holds its old bytes or its new
    // ones. The first and the last block changed, each new alone and each
    // old alone, stand for the blocks in between.
    std::vector<size_t> changed;
    for (size_t b = 0; b < now.size(); b += kDiskBlock) {
      if (now.compare(b, kDiskBlock, durable, b, kDiskBlock) != 0)
        changed.push_back(b);
    }
    for (size_t b : {changed.front(), changed.back()}) {
      const size_t n = std::min(kDiskBlock, now.size() - b);
      std::string only_new = durable;
      only_new.replace(b, n, now, b, n);
      std::string only_old = now;
      only_old.replace(b, n, durable, b, n);
      v.push_back(std::move(only_new));
      v.push_back(std::move(only_old));
    }
    return Unique(std::move(v));
  }
  const bool appended = now.size() >= durable.size() &&
                        now.compare(0, durable.size(), durable) == 0;
  const size_t base = appended ? durable.size() : 0;
  const size_t fresh = now.size() - base;
  if (fresh > 0) {
    size_t cut = base + fresh / 2;
    cut -= cut % kDiskBlock;
    v.push_back(now.substr(0, std::max(cut, base)));
    const size_t last = (now.size() - 1) / kDiskBlock * kDiskBlock;
    if (!(one_write && base >= last)) {
      std::string torn = now;
      const size_t from = std::max(base, last + (now.size() - last) / 2);
      std::fill(torn.begin() + static_cast<std::ptrdiff_t>(from), torn.end(),
                '\0');
      v.push_back(torn);
    }
    v.push_back(now.substr(0, base) + std::string(fresh, '\0'));
  }
  return Unique(std::move(v));
}

std::vector<DiskImage> CrashImages(const DiskState& disk, size_t limit) {
  Lcg rng;
  size_t mandatory_sets = 0;
  const std::vector<Survivors> sets = SurvivorSets(disk, &rng, &mandatory_sets);

  // Nodes that some name may show and whose bytes are not all on the disk.
  std::set<int> named;
  for (const auto& entry : disk.durable_names) {
    if (entry.second >= 0) named.insert(entry.second);
  }
  for (const NameChange& change : disk.pending) {
    for (const auto& entry : change.names) {
      if (entry.second >= 0) named.insert(entry.second);
    }
  }
  std::vector<int> dirty;
  std::vector<std::vector<Version>> versions;
  for (int id : named) {
    const FileNode& node = disk.nodes[static_cast<size_t>(id)];
    if (node.bytes == node.durable && node.dos_time == node.durable_dos_time)
      continue;
    dirty.push_back(id);
    std::vector<Version> vs;
    for (std::string& bytes :
         TornVersions(node.durable, node.bytes, node.unsynced_changes == 1)) {
      vs.push_back({std::move(bytes), node.dos_time});
    }
    vs[0].dos_time = node.durable_dos_time;
    // Same bytes, new stamp only: the stamp alone may be lost.
    if (vs.size() == 1) vs.push_back({node.bytes, node.dos_time});
    versions.push_back(std::move(vs));
  }

  std::vector<size_t> radix = {sets.size()};
  for (const auto& vs : versions) radix.push_back(vs.size());
  double total = 1;
  for (size_t r : radix) total *= static_cast<double>(r);

  std::vector<Choice> choices;
  if (total <= static_cast<double>(limit)) {
    Choice c(radix.size(), 0);
    for (;;) {
      choices.push_back(c);
      size_t d = 0;
      while (d < c.size() && ++c[d] == radix[d]) c[d++] = 0;
      if (d == c.size()) break;
    }
  } else {
    // All lost is choice 0 everywhere; all kept is set 1 and version 1.
    const Choice lost(radix.size(), 0);
    Choice kept(radix.size(), 1);
    if (sets.size() < 2) kept[0] = 0;
    for (const Choice& base : {lost, kept}) {
      choices.push_back(base);
      for (size_t d = 0; d < radix.size(); ++d) {
        for (size_t o = 0; o < (d == 0 ? mandatory_sets : radix[d]); ++o) {
          if (o == base[d]) continue;
          Choice c = base;
          c[d] = o;
          choices.push_back(c);
        }
      }
    }
    while (choices.size() < limit) {
      Choice c(radix.size());
      for (size_t d = 0; d < radix.size(); ++d) c[d] = rng.Below(radix[d]);
      choices.push_back(c);
    }
  }

  std::vector<DiskImage> images;
  std::set<std::string> seen;
  for (const Choice& c : choices) {
    DiskImage image = Materialize(disk, sets, dirty, versions, c);
    if (seen.insert(Key(image)).second) images.push_back(std::move(image));
  }
  return images;
}

}  // namespace test
}  // namespace tovalmere
