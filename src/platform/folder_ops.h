// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// The folder calls of the platform's FileSystem (file_system.h says what
// each does), one file per platform: folder_ops_posix.cc,
// folder_ops_win32.cc. Safe to call from several threads.

#ifndef TOVALMERE_PLATFORM_FOLDER_OPS_H_
#define TOVALMERE_PLATFORM_FOLDER_OPS_H_

#include <memory>
#include <string>

#include "platform/file_system.h"
#include "util/status.h"

namespace tovalmere {
namespace folder_ops {

Status MakeFolder(const std::string& path);
bool IsFolder(const std::string& path);
Status RenameFolder(const std::string& from, const std::string& to);
Status ExchangeFolders(const std::string& a, const std::string& b);
Status RemoveTree(const std::string& path);
Status SyncFile(const std::string& path);
void StartSyncFile(const std::string& path);
Status LockName(const std::string& path, std::unique_ptr<FolderLock>* lock);

}  // namespace folder_ops
}  // namespace tovalmere

#endif  // TOVALMERE_PLATFORM_FOLDER_OPS_H_
