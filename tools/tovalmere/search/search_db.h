// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// `search --db FILE`: a query of an exported database. Words go through
// its full-text index; a regular expression is matched against every
// text of the database, without the index.

#ifndef TOVALMERE_TOOLS_TOVALMERE_SEARCH_SEARCH_DB_H_
#define TOVALMERE_TOOLS_TOVALMERE_SEARCH_SEARCH_DB_H_

#include <functional>
#include <string>

#include "search/search_hit.h"
#include "search/text_query.h"
#include "util/status.h"

namespace tovalmere {

// False in a build without libsqlite3.
bool DatabaseSearchAvailable();

// Calls found for every matching message in the order of contact numbers,
// then file order. path is in the file layer's form, shown as people name it.
Status SearchDatabase(const std::string& path, const std::string& shown,
                      const TextQuery& query,
                      const std::function<void(const SearchHit&)>& found);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_SEARCH_SEARCH_DB_H_
