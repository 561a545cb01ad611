// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Windows files take the access rules of the folder they are made in.

#include "export/private_files.h"

namespace tovalmere {

uint32_t KeepAsPrivateAs(const std::vector<std::string>&) { return 0; }

uint32_t DeniedBits() { return 0; }

}  // namespace tovalmere
