// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/html_text.h"

#include <limits>
#include <string>

#include "gtest/gtest.h"

namespace tovalmere {
namespace {

TEST(HtmlTextTest, HtmlEscapesMarkupAndQuotes) {
  EXPECT_EQ(
      Html("<script>alert('x')</script> & \"q\""),
      "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
  EXPECT_EQ(Html("Привет\tмир\r\n"), "Привет\tмир\r\n");
  // NUL and other control codes become U+FFFD.
  EXPECT_EQ(Html(std::string("a\0b\x1B"
                             "c\x7F",
                             6)),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD"
            "c\xEF\xBF\xBD");
}

TEST(HtmlTextTest, JsStringCannotCloseItsScriptOrString) {
  std::string out;
  AppendJsString("</script><!-- \"\\ \n\x01 & \xE2\x80\xA8\xE2\x80\xA9 ж",
                 &out);
  EXPECT_EQ(out,
            "\"\\u003C/script\\u003E\\u003C!-- \\\"\\\\ \\u000A\\u0001 \\u0026 "
            "\\u2028\\u2029 ж\"");
}

TEST(HtmlTextTest, NumbersAreWrittenAsToStringWritesThem) {
  for (const int64_t n :
       {int64_t{0}, int64_t{7}, int64_t{-7}, int64_t{10}, int64_t{4294967295},
        int64_t{-2147483648}, std::numeric_limits<int64_t>::max(),
        std::numeric_limits<int64_t>::min()}) {
    std::string out = "x";
    AppendNumber(n, &out);
    EXPECT_EQ(out, "x" + std::to_string(n));
  }
  std::string two;
  for (const int n : {0, 5, 10, 59}) AppendTwoDigits(n, &two);
  EXPECT_EQ(two, "00051059");
}

}  // namespace
}  // namespace tovalmere
