// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "export/html/activity_chart.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "export/html/html_text.h"

namespace tovalmere {

namespace {

// A coordinate of the page charts: one decimal, left off when it is 0.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
    s.resize(s.size() - 2);
  return s;
}

constexpr char kInColour[] = "#4878d0";
constexpr char kOutColour[] = "#ee854a";

// The widest a digit or '-' of a sans-serif font is, in font sizes.
constexpr double kDigitWidth = 0.62;

// A coordinate of the standalone chart: always one decimal.
std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// The smallest of 1, 2, 5, 10, 20, 50, ... that needs at most five
// gridlines up to top.
int64_t GridStep(int64_t top) {
  for (int64_t decade = 1;; decade *= 10) {
    for (int64_t m : {1, 2, 5}) {
      if (top <= 5 * m * decade) return m * decade;
    }
  }
}

// A label under the bars: its month, where it begins, its text.
struct AxisLabel {
  MonthKey month;
  double x;
  std::string text;
};

// The labels of the months first to last, bars bar wide, in a font whose
// digits are at most digit wide: the years under their Januaries, every
// year or every 2nd, 5th, 10th, ... where that many are needed to keep
// them apart, and with first_month the first bar's month ("2006-12")
// before them. A label that would reach into the one before it, or
// past room, is left out: no two ever overlap.
std::vector<AxisLabel> AxisLabels(MonthKey first, MonthKey last, double bar,
                                  double digit, bool first_month,
                                  double room) {
  const double gap = digit;
  int32_t every = 1;
  for (int32_t m : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
    every = m;
    if (12.0 * m * bar >= 4 * digit + gap) break;
  }
  std::vector<AxisLabel> labels;
  double end = -1e9;  // where the last label placed ends
  auto place = [&](MonthKey m, std::string text) {
    const double x = (m - first) * bar;
    const double width = static_cast<double>(text.size()) * digit;
    if (x < end + gap || x + width > room) return;
    labels.push_back({m, x, std::move(text)});
    end = x + width;
  };
  if (first_month) place(first, MonthText(first));
  for (MonthKey m = first_month ? first + 1 : first; m <= last; ++m) {
    if (m % 12 == 0 && (m / 12) % every == 0)
      place(m, std::to_string(m / 12));
  }
  return labels;
}

}  // namespace

std::string ActivitySvg(const MonthTallies& counts, MonthKey first,
                        MonthKey last, bool axis) {
  if (counts.empty() || last < first) return std::string();
  if (axis) {
    // Whole calendar years, so that the axis reads from January.
    first -= first % 12;
    last += 11 - last % 12;
  }
  const int64_t months = int64_t{last} - first + 1;
  int64_t most = 1;
  for (const auto& c : counts) {
    if (c.first >= first && c.first <= last)
      most = std::max(most, c.second.messages());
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
    }
    // The style sheet's 11px; each label begins 2 past its gridline.
    for (const AxisLabel& l :
         AxisLabels(first, last, bar, kDigitWidth * 11, false, width - 2)) {
      svg += "<text class=\"axis\" x=\"" + Num(l.x + 2) + "\" y=\"" +
             Num(plot + 13) + "\">" + l.text + "</text>";
    }
  }
  for (const auto& c : counts) {
    const int64_t n = c.second.messages();
    if (c.first < first || c.first > last || n <= 0) continue;
    const double h = std::max(1.0, plot * static_cast<double>(n) / most);
    const double x = (c.first - first) * bar;
    svg += "<rect class=\"bar\" x=\"" + Num(x + (bar >= 4 ? 0.5 : 0)) +
           "\" y=\"" + Num(plot - h) + "\" width=\"" +
           Num(bar >= 4 ? bar - 1 : bar) + "\" height=\"" + Num(h) + "\">";
    if (axis) {
      char title[64];
      std::snprintf(title, sizeof title, "<title>%04d-%02d: %lld</title>",
                    c.first / 12, c.first % 12 + 1, static_cast<long long>(n));
      svg += title;
    }
    svg += "</rect>";
  }
  return svg + "</svg>";
}

std::string StandaloneActivitySvg(const MonthTallies& months,
                                  const std::string& title) {
  // Every month from the first to the last, the quiet ones too.
  std::vector<std::pair<std::string, Tally>> bars;
  if (!months.empty()) {
    for (MonthKey m = months.begin()->first; m <= months.rbegin()->first; ++m) {
      const auto it = months.find(m);
      bars.emplace_back(MonthText(m),
                        it == months.end() ? Tally() : it->second);
    }
  }
  int64_t top = 1;
  for (const auto& b : bars) top = std::max(top, b.second.messages());
  const int64_t step = GridStep(top);
  top = (top + step - 1) / step * step;

  const double left = 60, right = 20, upper = 50, lower = 50, plot_h = 240;
  const double bar_w =
      bars.empty() ? 10 : std::max(2.0, std::min(24.0, 900.0 / bars.size()));
  // Wide enough for the legend and a first label beside a short span.
  const double width = std::max(
      360.0, left + right +
                 bar_w * static_cast<double>(std::max<size_t>(bars.size(), 1)));
  const double height = upper + plot_h + lower;
  auto y_of = [&](int64_t v) {
    return upper + plot_h - plot_h * static_cast<double>(v) / top;
  };

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    Fixed(width) + "\" height=\"" + Fixed(height) +
                    "\" viewBox=\"0 0 " + Fixed(width) + " " + Fixed(height) +
                    "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<title>" + Html(title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + Fixed(left) + "\" y=\"22\" font-size=\"15\">" +
         Html(title) + "</text>\n";
  svg += "<rect x=\"" + Fixed(width - right - 150) +
         "\" y=\"12\" width=\"10\" height=\"10\" fill=\"" + kInColour +
         "\"/><text x=\"" + Fixed(width - right - 136) +
         "\" y=\"21\">in</text>\n";
  svg += "<rect x=\"" + Fixed(width - right - 100) +
         "\" y=\"12\" width=\"10\" height=\"10\" fill=\"" + kOutColour +
         "\"/><text x=\"" + Fixed(width - right - 86) +
         "\" y=\"21\">out</text>\n";
  for (int64_t v = 0; v <= top; v += step) {
    svg += "<line x1=\"" + Fixed(left) + "\" x2=\"" + Fixed(width - right) +
           "\" y1=\"" + Fixed(y_of(v)) + "\" y2=\"" + Fixed(y_of(v)) +
           "\" stroke=\"#dddddd\"/>";
    svg += "<text x=\"" + Fixed(left - 6) + "\" y=\"" + Fixed(y_of(v) + 4) +
           "\" text-anchor=\"end\">" + std::to_string(v) + "</text>\n";
  }
  for (size_t i = 0; i < bars.size(); ++i) {
    const Tally& t = bars[i].second;
    const double x = left + bar_w * static_cast<double>(i);
    const double w = std::max(1.0, bar_w - 1);
    const std::string tip = "<title>" + bars[i].first + ": " +
                            std::to_string(t.in) + " in, " +
                            std::to_string(t.out) + " out</title>";
    if (t.in > 0) {
      svg += "<rect x=\"" + Fixed(x) + "\" y=\"" + Fixed(y_of(t.in)) +
             "\" width=\"" + Fixed(w) + "\" height=\"" +
             Fixed(y_of(0) - y_of(t.in)) + "\" fill=\"" + kInColour + "\">" +
             tip + "</rect>";
    }
    if (t.out > 0) {
      svg += "<rect x=\"" + Fixed(x) + "\" y=\"" + Fixed(y_of(t.messages())) +
             "\" width=\"" + Fixed(w) + "\" height=\"" +
             Fixed(y_of(t.in) - y_of(t.messages())) + "\" fill=\"" +
             kOutColour + "\">" + tip + "</rect>";
    }
    svg += "\n";
  }
  // The years under their Januaries, and the first bar's month.
  if (!bars.empty()) {
    for (const AxisLabel& l : AxisLabels(
             months.begin()->first, months.rbegin()->first, bar_w,
             kDigitWidth * 12, true, width - left)) {
      svg += "<text x=\"" + Fixed(left + l.x) + "\" y=\"" +
             Fixed(upper + plot_h + 18) + "\">" + l.text + "</text>\n";
    }
  }
  svg += "<line x1=\"" + Fixed(left) + "\" x2=\"" + Fixed(width - right) +
         "\" y1=\"" + Fixed(y_of(0)) + "\" y2=\"" + Fixed(y_of(0)) +
         "\" stroke=\"#333333\"/>\n";
  if (bars.empty()) {
    svg += "<text x=\"" + Fixed(left) + "\" y=\"" + Fixed(upper + plot_h / 2) +
           "\">no dated message</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace tovalmere
