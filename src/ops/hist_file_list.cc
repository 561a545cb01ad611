// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "ops/hist_file_list.h"

namespace tovalmere {

namespace {
// Built on first use, so that loading the library runs nothing of ours.
std::vector<HistFileArr>* g_list = nullptr;
}  // namespace

std::vector<HistFileArr>& HistFileList() {
  if (g_list == nullptr) g_list = new std::vector<HistFileArr>();
  return *g_list;
}

void ReleaseHistFileList() {
  delete g_list;
  g_list = nullptr;
}

}  // namespace tovalmere
