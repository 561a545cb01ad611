// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "codepage/codepage.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "codepage/codepage_tables.h"
#include "gtest/gtest.h"

namespace tovalmere {
namespace {

// Checks three things: how a locale name picks a code page, which bytes UTF-16 text becomes, and
// how the system's ANSI code page is found. The conversion tests are the same on both platforms,
// so one set of expected bytes binds the table-driven converter and WideCharToMultiByte alike.
// Elsewhere than on Windows a fixture drives the locale variables, while on Windows the whole
// tables are compared with the system's answers. The ASCII test and that comparison walk the list
// of pages below, which has to agree with the cases of CodePageTable.
const int kSupported[] = {874,  1250, 1251, 1252, 1253,
                          1254, 1255, 1256, 1257, 1258};

// The output starts out non-empty, so a converter that returns true without clearing it shows up
// in the caller's comparison, notably for empty text. A failed conversion is recorded but does not
// stop the test.
std::string Convert(int codepage, const std::u16string& text) {
  std::string out = "left over";
  EXPECT_TRUE(ConvertToCodePage(codepage, text.data(), text.size(), &out))
      << "code page " << codepage;
  return out;
}

// The language is cut at the first '_', '.' or '@' and must then match whole: "ru.KOI8-R" gives
// "ru" and 1251, whatever its codeset, but "rus_RUS" gives "rus" and falls back to 1252. "_RU"
// leaves an empty language, which falls back too.
TEST(CodePageTest, LocaleNamesMapByLanguage) {
  const struct {
    const char* locale;
    int codepage;
  } kCases[] = {
      {"ru_RU.UTF-8", 1251},
      {"uk_UA", 1251},
      {"be_BY.UTF-8", 1251},
      {"bg_BG", 1251},
      {"sr_RS@latin", 1251},
      {"mk", 1251},
      {"ru.KOI8-R", 1251},
      {"ru@x", 1251},
      {"cs_CZ", 1250},
      {"pl_PL", 1250},
      {"sk_SK", 1250},
      {"hu_HU.ISO-8859-2", 1250},
      {"sl_SI", 1250},
      {"hr_HR", 1250},
      {"ro_RO", 1250},
      {"sq_AL", 1250},
      {"el_GR.UTF-8", 1253},
      {"tr_TR", 1254},
      {"az_AZ", 1254},
      {"he_IL", 1255},
      {"ar_EG", 1256},
      {"fa_IR", 1256},
      {"ur_PK", 1256},
      {"et_EE", 1257},
      {"lv_LV", 1257},
      {"lt_LT", 1257},
      {"vi_VN", 1258},
      {"th_TH.UTF-8", 874},
      {"en_US.UTF-8", 1252},
      {"de_DE@euro", 1252},
      {"fr_CA", 1252},
      {"C", 1252},
      {"C.UTF-8", 1252},
      {"POSIX", 1252},
      {"", 1252},
      {"rus_RUS", 1252},
      {"r", 1252},
      {"_RU", 1252},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.codepage, AnsiCodePageForLocale(c.locale)) << c.locale;
  }
}

// Each UTF-16 unit yields one byte in these pages, so a character outside the BMP gives two
// question marks. The same character may have different bytes: U+20AC is 0x80 in 1252 but 0x88 in
// 1251.
TEST(CodePageTest, ConvertsAsWindowsDoes) {
  const struct {
    int codepage;
    std::u16string text;
    std::string bytes;
  } kCases[] = {
      {1252, u"\u0101", "a"},  // best fit
      {1251, u"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {1252, u"Привет", "??????"},
      {1252, u"\U0001F600", "??"},  // each half of the pair
      {1251, u"x\U0001F600y", "x??y"},
      {1252, u"\xDC00", "?"},  // lone low surrogate
      {1252, u"\u20AC", "\x80"},
      {1251, u"\u20AC", "\x88"},
      {1250, u"Zażółć", "Za\xBF\xF3\xB3\xE6"},
      {1253, u"\u03A9", "\xD9"},
      {1255, u"שלום", "\xF9\xEC\xE5\xED"},
      {874, u"\u0E01", "\xA1"},
      {1252, u"", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.bytes, Convert(c.codepage, c.text))
        << "code page " << c.codepage;
  }
}

TEST(CodePageTest, AsciiIsUnchangedInEveryCodePage) {
  std::u16string text;
  std::string ascii;
  // Starts at 0, so the text holds a zero unit: lengths must come from the count passed in, not
  // from a terminator.
  for (char16_t unit = 0; unit < 0x80; ++unit) {
    text.push_back(unit);
    ascii.push_back(static_cast<char>(unit));
  }
  for (int codepage : kSupported) {
    EXPECT_TRUE(IsSupportedCodePage(codepage)) << codepage;
    EXPECT_EQ(ascii, Convert(codepage, text)) << "code page " << codepage;
  }
}

TEST(CodePageTest, UnsupportedCodePagesAreRefused) {
  // Multi-byte and OEM pages too, though Windows has them.
  for (int codepage : {932, 936, 65001, 437, 850, 28591, 1249, 1259, 1, -1}) {
    EXPECT_FALSE(IsSupportedCodePage(codepage)) << codepage;
    // A refusal must also empty the output, so stale text cannot pass for a result.
    std::string out = "left over";
    const std::u16string text = u"abc";
    EXPECT_FALSE(ConvertToCodePage(codepage, text.data(), text.size(), &out))
        << codepage;
    EXPECT_EQ("", out) << codepage;
  }
}

TEST(CodePageTest, AnsiCodePageIsTheSystems) {
  const std::u16string text = u"Привет \u0101\u20AC";
  // A Windows whose code page is a multi-byte one (932, say) still converts
  // into it: the system's page is taken as it is.
  if (!IsSupportedCodePage(SystemAnsiCodePage())) {
    // The expected bytes depend on the machine here, so only success and some output are checked.
    std::string out;
    EXPECT_TRUE(IsSupportedCodePage(kAnsiCodePage));
    EXPECT_TRUE(
        ConvertToCodePage(kAnsiCodePage, text.data(), text.size(), &out));
    EXPECT_FALSE(out.empty());
    return;
  }
  EXPECT_TRUE(IsSupportedCodePage(kAnsiCodePage));
  EXPECT_EQ(Convert(SystemAnsiCodePage(), text), Convert(kAnsiCodePage, text));
}

TEST(CodePageTest, AResolvedCodePageConvertsAsTheOneItStandsFor) {
  const std::u16string text = u"Привет \u0101\u20AC";
  for (int codepage : {kAnsiCodePage, 1250, 1251, 1258, 932, 65001}) {
    SCOPED_TRACE(codepage);
    const int resolved = ResolveAnsiCodePage(codepage);
    // Only explicit numbers must come back unchanged. For kAnsiCodePage, POSIX gives the locale's
    // page while Windows returns the constant itself: a system page of 932 is accepted through the
    // constant but refused by number.
    if (codepage != kAnsiCodePage) {
      EXPECT_EQ(codepage, resolved);
    }
    EXPECT_EQ(IsSupportedCodePage(codepage), IsSupportedCodePage(resolved));
    std::string want, got;
    // Refused pages such as 932 pass by failing both times and leaving both outputs empty.
    EXPECT_EQ(ConvertToCodePage(codepage, text.data(), text.size(), &want),
              ConvertToCodePage(resolved, text.data(), text.size(), &got));
    EXPECT_EQ(want, got);
  }
}

#ifndef _WIN32
// The system's code page follows the locale variables, which the fixture
// sets for each case and puts back afterwards.
class LocaleEnvironmentTest : public testing::Test {
 protected:
  static constexpr const char* kVariables[3] = {"LC_ALL", "LC_CTYPE", "LANG"};

  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kVariables[i]);
      // Unset and empty are kept apart so that TearDown can restore either exactly.
      saved_[i].present = value != nullptr;
      // Copied into a string, since later setenv calls may invalidate the pointer from getenv.
      if (value != nullptr) saved_[i].value = value;
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      Set(kVariables[i], saved_[i].present ? saved_[i].value.c_str() : nullptr);
    }
  }
  // A null value unsets the variable, while "" sets it to empty; the lookup must skip both.
  static void Set(const char* variable, const char* value) {
    if (value == nullptr) {
      unsetenv(variable);
    } else {
      setenv(variable, value, 1);
    }
  }

 private:
  struct Saved {
    bool present = false;
    std::string value;
  } saved_[3];
};

// An empty LC_ALL lets "pl_PL" in LC_CTYPE decide, giving 1250. "C" is not empty, so it ends the
// search with 1252 although the later variables name Russian.
TEST_F(LocaleEnvironmentTest, FirstNonEmptyVariableWins) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    int codepage;
  } kCases[] = {
      {"ru_RU.UTF-8", "pl_PL", "el_GR", 1251},
      {nullptr, "pl_PL", "el_GR", 1250},
      {"", "pl_PL", "el_GR", 1250},
      {nullptr, nullptr, "el_GR", 1253},
      {"", "", "tr_TR", 1254},
      {"C", "ru_RU", "ru_RU", 1252},
      {nullptr, nullptr, nullptr, 1252},
      {"", "", "", 1252},
  };
  for (const auto& c : kCases) {
    Set("LC_ALL", c.lc_all);
    Set("LC_CTYPE", c.lc_ctype);
    Set("LANG", c.lang);
    EXPECT_EQ(c.codepage, SystemAnsiCodePage())
        << (c.lc_all ? c.lc_all : "unset") << " / "
        << (c.lc_ctype ? c.lc_ctype : "unset") << " / "
        << (c.lang ? c.lang : "unset");
  }
}

TEST_F(LocaleEnvironmentTest, AnsiCodePageFollowsTheLocale) {
  const std::u16string text = u"Привет";
  // Both outrank LANG, so they must be out of the way for it to decide.
  Set("LC_ALL", nullptr);
  Set("LC_CTYPE", nullptr);
  Set("LANG", "ru_RU.UTF-8");
  EXPECT_EQ("\xCF\xF0\xE8\xE2\xE5\xF2", Convert(kAnsiCodePage, text));
  EXPECT_EQ(1251, ResolveAnsiCodePage(kAnsiCodePage));
  // The variables are read again on each call, so the change takes effect within the same process.
  Set("LANG", "C");
  EXPECT_EQ("??????", Convert(kAnsiCodePage, text));
  EXPECT_EQ(1252, ResolveAnsiCodePage(kAnsiCodePage));
}
#endif  // !_WIN32

#ifdef _WIN32
// The tables the POSIX build converts with must be what the system's
// WideCharToMultiByte gives: convert every unit, as one text, and compare.
TEST(CodePageTest, TablesMatchWideCharToMultiByte) {
  std::u16string all(0x10000, u'\0');
  // The counter is wider than char16_t, which would wrap to 0 after 0xFFFF and never end the loop.
  for (size_t unit = 0; unit < all.size(); ++unit) {
    all[unit] = static_cast<char16_t>(unit);
  }
  for (int codepage : kSupported) {
    const unsigned char* table = CodePageTable(codepage);
    ASSERT_NE(nullptr, table) << codepage;
    const std::string bytes = Convert(codepage, all);
    // Fatal, because the loop below indexes the bytes by unit.
    ASSERT_EQ(all.size(), bytes.size()) << codepage;
    int mismatches = 0;
    // Stops after ten mismatches per code page to keep the output of a wrong table readable.
    for (size_t unit = 0; unit < all.size() && mismatches < 10; ++unit) {
      // Plain char may be signed, and 0x80 would then compare as negative against the table's
      // unsigned byte.
      const unsigned char got = static_cast<unsigned char>(bytes[unit]);
      if (got != table[unit]) {
        ++mismatches;
        ADD_FAILURE() << "code page " << codepage << ": U+" << std::hex << unit
                      << " gives 0x" << int{got} << ", table says 0x"
                      << int{table[unit]};
      }
    }
  }
}

#endif  // _WIN32

}  // namespace
}  // namespace tovalmere
