// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/activity_chart.h"

#include <algorithm>
#include <cstdio>

namespace tovalmere {

namespace {

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
    s.resize(s.size() - 2);
  return s;
}

}  // namespace

std::string ActivitySvg(const MonthCounts& counts, int32_t first, int32_t last,
                        bool axis) {
  if (counts.empty() || last < first) return std::string();
  if (axis) {
    // Whole calendar years, so that the axis reads from January.
    first -= first % 12;
    last += 11 - last % 12;
  }
  const int64_t months = int64_t{last} - first + 1;
  int64_t most = 1;
  for (const auto& c : counts) {
    if (c.first >= first && c.first <= last) most = std::max(most, c.second);
  }
  // Bars of whole units; a long history makes a wider picture that the page
  // scales down, not bars thinner than a pixel.
  const double bar = axis ? std::max(2.0, 960.0 / months) : 160.0 / months;
  const double width = bar * months;
  const double plot = axis ? 120 : 24;
  const double height = plot + (axis ? 18 : 0);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    Num(width) + "\" height=\"" + Num(height) +
                    "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
                    "\" preserveAspectRatio=\"none\" role=\"img\">";
  if (axis) {
    for (int32_t m = first; m <= last; ++m) {
      if (m % 12 != 0) continue;
      const double x = (m - first) * bar;
      svg += "<line class=\"grid\" x1=\"" + Num(x) + "\" x2=\"" + Num(x) +
             "\" y1=\"0\" y2=\"" + Num(plot) + "\"/>";
      // A label per year, where there is room for it.
      if (months / 12 <= 24 || (m / 12) % 5 == 0) {
        svg += "<text class=\"axis\" x=\"" + Num(x + 2) + "\" y=\"" +
               Num(plot + 13) + "\">" + std::to_string(m / 12) + "</text>";
      }
    }
  }
  for (const auto& c : counts) {
    if (c.first < first || c.first > last || c.second <= 0) continue;
    const double h = std::max(1.0, plot * static_cast<double>(c.second) / most);
    const double x = (c.first - first) * bar;
    svg += "<rect class=\"bar\" x=\"" + Num(x + (bar >= 4 ? 0.5 : 0)) +
           "\" y=\"" + Num(plot - h) + "\" width=\"" +
           Num(bar >= 4 ? bar - 1 : bar) + "\" height=\"" + Num(h) + "\">";
    if (axis) {
      char title[64];
      std::snprintf(title, sizeof title, "<title>%04d-%02d: %lld</title>",
                    c.first / 12, c.first % 12 + 1,
                    static_cast<long long>(c.second));
      svg += title;
    }
    svg += "</rect>";
  }
  return svg + "</svg>";
}

}  // namespace tovalmere
