// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "stats/activity_svg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tovalmere {

namespace {

// Draws monthly message counts as a stacked bar chart, built up as one SVG string. The month map
// is first spread into a gapless list of bars, whose largest total then fixes the grid step and
// the rounded top of the scale. All vertical positions go through one mapping from count to y, so
// grid, bars and axis agree. Elements are appended in painting order: background, heading, grid,
// bars, and the base line over them.
constexpr char kInColour[] = "#4878d0";
constexpr char kOutColour[] = "#ee854a";

// Needed for the title, the one caller's string put into the markup; month labels are printed from
// numbers and need no escaping.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// The smallest of 1, 2, 5, 10, 20, 50, ... that needs at most five
// gridlines up to top.
int64_t GridStep(int64_t top) {
  // For top 37 the steps 1, 2 and 5 reach only 5, 10 and 25, so the next decade is tried and 10,
  // reaching 50, is taken.
  for (int64_t decade = 1;; decade *= 10) {
    for (int64_t m : {1, 2, 5}) {
      if (top <= 5 * m * decade) return m * decade;
    }
  }
}

}  // namespace

std::string ActivitySvg(const std::map<std::string, Tally>& months,
                        const std::string& title) {
  // Every month from the first to the last, the quiet ones too.
  std::vector<std::pair<std::string, Tally>> bars;
  // y1 stays -1 until a dated month is seen, which tells an empty chart from one with a single
  // month.
  int y0 = 0, m0 = 0, y1 = -1, m1 = 0;
  // The map's order is the order of time, because "YYYY-MM" keys sort as text the way they sort as
  // dates; so the first dated key sets the start and the last one the end.
  for (const auto& kv : months) {
    if (kv.first == "none") continue;
    const int y = std::atoi(kv.first.substr(0, 4).c_str());
    const int m = std::atoi(kv.first.substr(5, 2).c_str());
    if (y1 < 0) {
      y0 = y;
      m0 = m;
    }
    y1 = y;
    m1 = m;
  }
  if (y1 >= 0) {
    for (int y = y0, m = m0; y < y1 || (y == y1 && m <= m1);) {
      char key[16];
      std::snprintf(key, sizeof key, "%04d-%02d", y, m);
      const auto it = months.find(key);
      // A month missing from the map becomes an empty tally, which keeps its place on the axis
      // without drawing a bar.
      bars.emplace_back(key, it == months.end() ? Tally() : it->second);
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  // Starting at 1 keeps the scale from being 0, which y_of divides by.
  int64_t top = 1;
  for (const auto& b : bars) top = std::max(top, b.second.messages());
  const int64_t step = GridStep(top);
  // Rounds up to a whole number of steps, so the highest gridline is the top edge of the plot: 37
  // with step 10 becomes 40.
  top = (top + step - 1) / step * step;

  const double left = 60, right = 20, upper = 50, lower = 50, plot_h = 240;
  // Bars share 900 units but stay between 2 and 24 wide: 12 months get 24 each, 100 get 9, and 600
  // get 2, where the chart grows wider instead.
  const double bar_w =
      bars.empty() ? 10 : std::max(2.0, std::min(24.0, 900.0 / bars.size()));
  const double width =
      left + right +
      bar_w * static_cast<double>(std::max<size_t>(bars.size(), 1));
  const double height = upper + plot_h + lower;
  // SVG's y runs downwards, so a larger count gives a smaller y. With top 40, a count of 0 lies at
  // 290, 30 at 110 and 40 at 50.
  auto y_of = [&](int64_t v) {
    return upper + plot_h - plot_h * static_cast<double>(v) / top;
  };

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    Num(width) + "\" height=\"" + Num(height) +
                    "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
                    "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<title>" + Escaped(title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + Num(left) + "\" y=\"22\" font-size=\"15\">" +
         Escaped(title) + "</text>\n";
  svg += "<rect x=\"" + Num(width - right - 150) +
         "\" y=\"12\" width=\"10\" height=\"10\" fill=\"" + kInColour +
         "\"/><text x=\"" + Num(width - right - 136) +
         "\" y=\"21\">in</text>\n";
  svg += "<rect x=\"" + Num(width - right - 100) +
         "\" y=\"12\" width=\"10\" height=\"10\" fill=\"" + kOutColour +
         "\"/><text x=\"" + Num(width - right - 86) +
         "\" y=\"21\">out</text>\n";
  for (int64_t v = 0; v <= top; v += step) {
    svg += "<line x1=\"" + Num(left) + "\" x2=\"" + Num(width - right) +
           "\" y1=\"" + Num(y_of(v)) + "\" y2=\"" + Num(y_of(v)) +
           "\" stroke=\"#dddddd\"/>";
    svg += "<text x=\"" + Num(left - 6) + "\" y=\"" + Num(y_of(v) + 4) +
           "\" text-anchor=\"end\">" + std::to_string(v) + "</text>\n";
  }
  for (size_t i = 0; i < bars.size(); ++i) {
    const Tally& t = bars[i].second;
    const double x = left + bar_w * static_cast<double>(i);
    // One unit less than the slot leaves a gap between neighbouring bars.
    const double w = std::max(1.0, bar_w - 1);
    const std::string tip = "<title>" + bars[i].first + ": " +
                            std::to_string(t.in) + " in, " +
                            std::to_string(t.out) + " out</title>";
    if (t.in > 0) {
      svg += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y_of(t.in)) +
             "\" width=\"" + Num(w) + "\" height=\"" +
             Num(y_of(0) - y_of(t.in)) + "\" fill=\"" + kInColour + "\">" +
             tip + "</rect>";
    }
    // Stands on the "in" part: it starts at the height of the month's total and ends where "in"
    // begins. With top 40, 30 in and 10 out, "in" covers y 110 to 290 and "out" 50 to 110.
    if (t.out > 0) {
      svg += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y_of(t.messages())) +
             "\" width=\"" + Num(w) + "\" height=\"" +
             Num(y_of(t.in) - y_of(t.messages())) + "\" fill=\"" + kOutColour +
             "\">" + tip + "</rect>";
    }
    // The year under its January, and under the first bar.
    if (i == 0 || bars[i].first.compare(5, 2, "01") == 0) {
      // The first bar carries its full key, such as "2023-11", so the start of the chart can be
      // read; a later January shows just "2024".
      svg += "<text x=\"" + Num(x) + "\" y=\"" + Num(upper + plot_h + 18) +
             "\">" + (i == 0 ? bars[i].first : bars[i].first.substr(0, 4)) +
             "</text>";
    }
    svg += "\n";
  }
  svg += "<line x1=\"" + Num(left) + "\" x2=\"" + Num(width - right) +
         "\" y1=\"" + Num(y_of(0)) + "\" y2=\"" + Num(y_of(0)) +
         "\" stroke=\"#333333\"/>\n";
  if (bars.empty()) {
    svg += "<text x=\"" + Num(left) + "\" y=\"" + Num(upper + plot_h / 2) +
           "\">no dated message</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace tovalmere
