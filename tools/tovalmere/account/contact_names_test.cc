// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "account/contact_names.h"

#include "gtest/gtest.h"
#include "testing/file_helpers.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

TEST(ContactNamesTest, ReadsCsvAsCsvAllowsAndJson) {
  const struct {
    const char* file;
    bool json;
    std::vector<std::pair<int32_t, std::string>> names;
  } kCases[] = {
      {"number,name\n100,Anna\n200,Boris\n",
       false,
       {{100, "Anna"}, {200, "Boris"}}},
      // No header; CRLF, a byte-order mark, blanks around fields, a blank
      // line, a blank name.
      {"\xEF\xBB\xBF"
       "100 , Anna \r\n\r\n200,\r\n300,Вера\r\n",
       false,
       {{100, "Anna"}, {200, ""}, {300, "Вера"}}},
      // Quoted fields: commas, quotes, a last line without its break.
      {"\"100\",\"Smith, Anna\"\n4294967295,\"Mr \"\"X\"\"\"",
       false,
       {{100, "Smith, Anna"}, {-1, "Mr \"X\""}}},
      {"{\"100\": \"Anna\", \"-2\": \"Neg\", \"300\": null}",
       true,
       {{100, "Anna"}, {-2, "Neg"}, {300, ""}, {400, ""}}},
  };
  for (const auto& c : kCases) {
    ContactNames names;
    ASSERT_TRUE(names.Parse(c.file, c.json).ok()) << c.file;
    for (const auto& n : c.names)
      EXPECT_EQ(n.second, names.NameOf(n.first)) << c.file << " " << n.first;
  }
}

TEST(ContactNamesTest, RefusesWhatIsNoNamesFile) {
  const struct {
    const char* file;
    bool json;
    const char* why;
  } kCases[] = {
      {"100,Anna\nabc,Boris\n", false,
       "line 2: \"abc\" is not a contact number"},
      {"100,Anna,extra\n", false, "line 1: give number,name (3 fields)"},
      {"100\n", false, "line 1: give number,name (1 fields)"},
      {"100,Anna\n100,Anna\n", false,
       "line 2: contact 100 is named a second time"},
      {"100,\"Anna\n", false, "line 1: a quote is not closed"},
      {"100,\"Anna\"x\n", false, "line 1: text after a quoted field's closing"},
      {"100,\xFF\xFE\n", false, "line 1: the name is not UTF-8"},
      {"100,A\x1B[2Jnna\n", false,
       "line 1: the name holds a control character"},
      {"99999999999,Anna\n", false, "is not a contact number"},
      {"{\"100\": ", true, "not JSON"},
      {"[\"100\", \"Anna\"]", true, "no object"},
      {"{\"100\": 7}", true, "\"100\": the name is no string"},
      {"{\"Anna\": \"100\"}", true,
       "\"Anna\": \"Anna\" is not a contact number"},
  };
  for (const auto& c : kCases) {
    ContactNames names;
    const Status s = names.Parse(c.file, c.json);
    EXPECT_FALSE(s.ok()) << c.file;
    EXPECT_NE(std::string::npos, s.ToString().find(c.why))
        << c.file << ": " << s.ToString();
  }
}

TEST(ContactNamesTest, LoadTellsJsonByExtensionOrContent) {
  test::TempDir dir;
  test::WriteFile(dir.File("names.JSON"), "  {\"100\": \"Anna\"}");
  test::WriteFile(dir.File("names.txt"), "\n{\"100\": \"Anna\"}");
  test::WriteFile(dir.File("names.csv"), "100,Anna\n");
  for (const char* file : {"names.JSON", "names.txt", "names.csv"}) {
    ContactNames names;
    ASSERT_TRUE(names.Load(DefaultFileSystem(), dir.File(file)).ok()) << file;
    EXPECT_EQ("Anna", names.NameOf(100)) << file;
  }
  ContactNames names;
  const Status s = names.Load(DefaultFileSystem(), dir.File("missing.csv"));
  EXPECT_NE(std::string::npos, s.ToString().find("missing.csv: cannot be read"))
      << s.ToString();
}

}  // namespace
}  // namespace tovalmere
