// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// What `search` treats as the same letter and as a word. Case is folded
// for the Latin, Greek and Cyrillic letters, the only cased scripts the
// code pages of histories carry; other characters are kept as they are.
// Diacritics are kept too: "e" does not find "é". A word is a run of
// letters, digits and marks, as the exported database's tokenizer has it
// (unicode61, categories L* N* Co M*), so that a scan of the histories and
// a query of the database agree.

#ifndef TOVALMERE_TOOLS_TOVALMERE_SEARCH_CASE_FOLD_H_
#define TOVALMERE_TOOLS_TOVALMERE_SEARCH_CASE_FOLD_H_

#include <string>

namespace tovalmere {

// The small letter of a capital in those scripts; any other unit itself.
char16_t FoldCase(char16_t unit);

// Folds every unit of text.
std::u16string FoldCase(const std::u16string& text);

// True for units that belong to words: letters, digits and marks, and
// every unit of a script beyond those tables; false for blanks,
// punctuation, symbols and controls.
bool IsWordUnit(char16_t unit);

}  // namespace tovalmere

#endif  // TOVALMERE_TOOLS_TOVALMERE_SEARCH_CASE_FOLD_H_
