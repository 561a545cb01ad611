// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "platform/path_names.h"

namespace tovalmere {

std::string PathFromHost(const std::string& text) { return text; }

std::string PathToHost(const std::string& text) { return text; }

}  // namespace tovalmere
