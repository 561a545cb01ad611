// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "history/group_commit.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/file_system_wrapper.h"
#include "testing/mem_file_system.h"

namespace tovalmere {
namespace {

// A file system under which an operation may hold only a few files open.
class FewDescriptors final : public FileSystemWrapper {
 public:
  FewDescriptors(FileSystem* base, size_t n) : FileSystemWrapper(base), n_(n) {}
  size_t FilesToHoldOpen() const override { return n_; }

 private:
  const size_t n_;
};

TEST(GroupCommitTest, ABatchHoldsNoMoreFilesThanTheFileSystemLetsItKeepOpen) {
  test::MemFileSystem mem(test::Durability::kPosix);
  for (size_t allowed : {size_t{3}, size_t{1000}}) {
    FewDescriptors fs(&mem, allowed);
    GroupCommit batch(&fs);
    const size_t bound = std::min(allowed, GroupCommit::kMaxFiles);
    for (size_t i = 0; i < bound; ++i) {
      EXPECT_FALSE(batch.full()) << i << " of " << allowed;
      const std::string name = "/f/" + std::to_string(i);
      batch.AddDurable(name + ".tmp", name, 1, ReplaceOptions(),
                       [](const Status&, const std::vector<Backup>&) {});
    }
    EXPECT_TRUE(batch.full()) << allowed;
  }
}

TEST(GroupCommitTest, TheSystemsFileSystemKeepsDescriptorsForTheHost) {
  const size_t n = DefaultFileSystem()->FilesToHoldOpen();
  EXPECT_GE(n, 16u);
  EXPECT_LE(n, GroupCommit::kMaxFiles);
}

}  // namespace
}  // namespace tovalmere
