// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The benchmark's input files, generated once into a data folder and kept
// for later runs (a stamp file names the generator version and scale).
// Everything comes from seeded random numbers, so every machine benchmarks
// the same bytes.
//
// Messages are drawn like an instant messenger's: mostly short, some long,
// half from the contact and half from the owner, their times minutes to
// hours apart; about one in two hundred is untimed (MsgType 6, stored a few
// whole hours early). Folder paths here carry no trailing separator.

#ifndef TOVALMERE_BENCH_DATA_GEN_H_
#define TOVALMERE_BENCH_DATA_GEN_H_

#include <cstdint>
#include <string>

namespace tovalmere {
namespace bench {

// Sizes at scale 1; --scale multiplies every count and size.
struct DataSizes {
  explicit DataSizes(double scale);
  double scale;
  int contacts;                 // per account folder
  int many_contacts;            // small ones, in one folder and in kManyParts
  int64_t account_bytes;        // per account folder (workload and memory 10x)
  int64_t small_account_bytes;  // per account folder (memory 1x)
  int64_t add_bytes;            // the history AddMessage inserts into
  int64_t append_bytes;         // each of the histories appended to
  int64_t merge_events;         // per file of the smaller merge pairs
  int64_t untimed_run;          // consecutive untimed events in one target
  int64_t small_merge_events;   // per file of the memory 1x merge pairs
  int64_t rewrite_events;
  int64_t jimm_bytes;
  int jimm_files;
  int64_t damaged_bytes;
  double damage_share;
};

// Owners and contacts of the generated files.
constexpr int32_t kSourceOwner = 555000111;
constexpr int32_t kTargetOwner = 555000222;
constexpr int32_t kAddContact = 123456;
constexpr int32_t kMergeContact = 500;
constexpr int32_t kRewriteContact = 900;
constexpr int32_t kDamagedContact = 77;
constexpr int32_t kJimmOwner = 424242;
constexpr int kManyParts = 20;
constexpr int kAppendHistories = 50;
inline int32_t AppendContact(int k) { return 30000000 + k; }
inline int32_t ManyContact(int k) { return 20000000 + k * 7919; }

// Where each data set lies under the data folder.
struct Layout {
  explicit Layout(const std::string& root) : root(root) {}
  std::string root;
  std::string Accounts(bool large, bool source) const {
    return root + (large ? "/accounts-large/" : "/accounts-small/") +
           (source ? "source" : "target");
  }
  std::string AddHistory() const {
    return root + "/add/" + std::to_string(kAddContact);
  }
  // The same size with no untimed event: a new last message goes at its
  // end in place.
  std::string CleanAddHistory() const {
    return root + "/add-clean/" + std::to_string(kAddContact);
  }
  // kAppendHistories histories of 1 MB, none with an untimed event.
  std::string AppendFolder() const { return root + "/append"; }
  // name: "ordinary", "untimed" (every event), "run" (a long untimed run in
  // the target); size: "n", "2n", "small".
  std::string MergePair(const std::string& name,
                        const std::string& size) const {
    return root + "/merge-" + name + "-" + size;
  }
  std::string RewriteHistory() const {
    return root + "/rewrite/" + std::to_string(kRewriteContact);
  }
  // The same with a quarter of the events.
  std::string RewriteQuarter() const {
    return root + "/rewrite-quarter/" + std::to_string(kRewriteContact);
  }
  // part: "source", "target", or either with "-0" to "-19" for a part.
  std::string Many(const std::string& part) const {
    return root + "/many/" + part;
  }
  std::string JimmFolder() const { return root + "/jimm"; }
  std::string DamagedHistory() const {
    return root + "/damaged/" + std::to_string(kDamagedContact);
  }
  // Scratch space the runs restore their inputs into and copy to.
  std::string Work(const std::string& name) const {
    return root + "/work/" + name;
  }
};

// What the generator knows that a run checks its results against.
struct DataFacts {
  double add_time = 0;         // the new message's time: in the middle
  int64_t damaged_events = 0;  // events in the damaged history
};

// Generates whatever the stamp does not show as present, and returns the
// facts. Prints what it does to stderr.
DataFacts GenerateData(const Layout& layout, const DataSizes& sizes);

}  // namespace bench
}  // namespace tovalmere

#endif  // TOVALMERE_BENCH_DATA_GEN_H_
