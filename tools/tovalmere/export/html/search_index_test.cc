// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/search_index.h"

#include <map>
#include <string>

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

// The account's index made from two contacts' shares: page numbers run on
// across contacts, a word's pages are steps from the one before, and the
// parts a prefix needs hold every word it begins.
TEST(AccountWordsTest, SharesMakeOnePartedIndex) {
  ContactWords a;
  a.AddPage("1-2023");
  a.AddMessage("hello world");
  a.AddMessage("hello hello");  // counted once: one message
  a.AddPage("1-2024");
  a.AddMessage("help");
  ContactWords b;
  b.AddPage("2-all");
  b.AddMessage("hello привет");
  const std::map<std::string, int64_t> numbers = {
      {"1-2023", 0}, {"1-2024", 1}, {"2-all", 2}};
  auto number = [&numbers](const std::string& key) -> int64_t {
    auto it = numbers.find(key);
    return it == numbers.end() ? -1 : it->second;
  };
  AccountWords words;
  ASSERT_TRUE(words.AddShare("1.words", a.ToText(), number).ok());
  ASSERT_TRUE(words.AddShare("2.words", b.ToText(), number).ok());
  std::map<int, std::string> parts;
  for (auto& p : words.Parts()) parts[p.first] = p.second;

  const int he = AccountWords::PartOf("hello");
  EXPECT_EQ(he, AccountWords::PartOf("help"));  // two letters pick the part
  EXPECT_EQ(he, ('h' % 64) * 16 + 'e' % 16);
  EXPECT_EQ(AccountWords::PartOf("h"), ('h' % 64) * 16);
  EXPECT_EQ(AccountWords::PartOf("привет"), (0x43F % 64) * 16 + 0x440 % 16);
  ASSERT_EQ(parts.count(he), 1u);
  EXPECT_EQ(parts[he],
            "Tovalmere.part(" + std::to_string(he) +
                ",{\"hello\":\"0,2,2,1\",\n\"help\":\"1,1\"});\n");
  EXPECT_NE(parts[AccountWords::PartOf("world")].find("\"world\":\"0,1\""),
            std::string::npos);
  EXPECT_NE(parts[AccountWords::PartOf("привет")].find("\"привет\":\"2,1\""),
            std::string::npos);
}

TEST(AccountWordsTest, PagesTheManifestHasNotAreLeftOutAndBadSharesRefused) {
  ContactWords a;
  a.AddPage("1-old");
  a.AddMessage("gone");
  a.AddPage("1-new");
  a.AddMessage("kept gone");
  AccountWords words;
  ASSERT_TRUE(words
                  .AddShare("1.words", a.ToText(),
                            [](const std::string& key) -> int64_t {
                              return key == "1-new" ? 7 : -1;
                            })
                  .ok());
  std::string all;
  for (auto& p : words.Parts()) all += p.second;
  EXPECT_NE(all.find("\"gone\":\"7,1\""), std::string::npos) << all;
  EXPECT_NE(all.find("\"kept\":\"7,1\""), std::string::npos) << all;

  auto none = [](const std::string&) -> int64_t { return 0; };
  for (const char* bad :
       {"", "not words\n", "tovalmere search words 1\npages 2\n1-a\n",
        "tovalmere search words 1\npages 1\n1-a\nword 0\n",
        "tovalmere search words 1\npages 1\n1-a\nword 3 1\n",
        "tovalmere search words 1\npages 1\n1-a\nword\n"}) {
    EXPECT_FALSE(AccountWords().AddShare("x.words", bad, none).ok()) << bad;
  }
}

}  // namespace
}  // namespace tovalmere
