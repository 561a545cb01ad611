// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "report.h"

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tovalmere {
namespace bench {

namespace {

// Turns a finished Suite into the text the benchmark prints; no workload runs here. ResultTable
// reduces the timing samples of each comparison to medians, ratios and verdicts, then judges the
// memory figures in a second table. Both tables are gathered as rows of string cells, which
// Columns pads into alignment. MachineSummary stands apart from the suite and reads the state of
// the machine at the moment it is called, so the load average it shows is only the one at the end
// if it is called after the runs.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The unit stays milliseconds and only the precision changes: 0.0123 s gives "12.3 ms", 0.25 s
// gives "250 ms".
std::string Milliseconds(double seconds) {
  return Format(seconds < 0.1 ? "%.1f ms" : "%.0f ms", seconds * 1e3);
}

std::string Mib(double kib) { return Format("%.1f MiB", kib / 1024); }

// The first value of `key` in a "key : value" file such as /proc/cpuinfo.
std::string ProcValue(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  // A file that cannot be opened skips the loop and gives "unknown", as a missing key does.
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t start = line.find_first_not_of(" \t", colon + 1);
    // A key that is there with nothing after its colon gives an empty string, not "unknown".
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return "unknown";
}

// The mount that holds path: its device and file system type.
std::string MountOf(const std::string& path) {
  char real[4096];
  // Symbolic links are resolved first, so the mount found is the one that really holds the data.
  // If that fails the path is used as given, and a relative one then matches no mount and gives
  // "unknown".
  std::string p = ::realpath(path.c_str(), real) ? real : path;
  std::ifstream in("/proc/self/mounts");
  std::string device, point, type, rest, best = "unknown";
  size_t best_len = 0;
  // The getline takes the rest of the line, so that the next round starts at the device of the
  // next mount.
  while (in >> device >> point >> type && std::getline(in, rest)) {
    // A prefix counts only at a path boundary: /data holds /data and /data/x but not /database.
    // The root needs its own case because its mount point already ends in the slash.
    const bool under =
        p.compare(0, point.size(), point) == 0 &&
        (p.size() == point.size() || point == "/" || p[point.size()] == '/');
    // The longest mount point wins. With >= a later mount on the same point replaces the earlier
    // one, which it hides.
    if (under && point.size() >= best_len) {
      best_len = point.size();
      best = type + " on " + device + " (mounted at " + point + ")";
    }
  }
  return best;
}

// Rows of cells printed in columns; a row of one cell is a full line.
std::string Columns(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> width;
  for (const auto& row : rows) {
    // One-cell rows are left out of the widths, or a long heading line would stretch the first
    // column.
    if (row.size() < 2) continue;
    if (width.size() < row.size()) width.resize(row.size(), 0);
    for (size_t i = 0; i < row.size(); ++i)
      width[i] = std::max(width[i], row[i].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      std::string cell = row[i];
      // The last cell is not padded. This also keeps a one-cell row from indexing width, which may
      // be empty.
      if (i + 1 < row.size()) cell.resize(width[i], ' ');
      line += (i == 0 ? "" : "  ") + cell;
    }
    // Empty trailing cells leave only padding, which is cut here. For a line of blanks
    // find_last_not_of gives npos, and npos + 1 is 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

}  // namespace

std::string MachineSummary(const std::string& data_root) {
  std::ostringstream s;
  struct utsname u;
  ::uname(&u);
  const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
  // The affinity mask tells how many cores this process may use: pinned to 4 of 16, it prints "4
  // of 16 cores". If the mask cannot be read, the online count stands in.
  cpu_set_t set;
  const int usable =
      ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : cores;
  std::ifstream loadavg("/proc/loadavg");
  std::string one, five;
  loadavg >> one >> five;
  s << "machine: " << usable << " of " << cores << " cores, "
    << ProcValue("/proc/cpuinfo", "model name") << ", "
    << ProcValue("/proc/meminfo", "MemTotal") << " memory, Linux " << u.release
    << ", load average " << one << " " << five << " at the end\n"
    << "data:    " << data_root << ", " << MountOf(data_root) << "\n";
  return s.str();
}

// Takes a copy because it sorts. An even count averages the middle two: {4, 1, 3, 2} gives 2.5; no
// values give 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// all_met starts true and can only turn false. A missed limit or a stopped run clears it; a row
// that was not run, or that has no limit, leaves it alone.
std::string ResultTable(const Suite& suite, const std::string& heading,
                        bool* all_met) {
  *all_met = true;
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"#", "operation", "median", "reference", "median", "ratio",
                  "limit", "", "page-cache copy", "durable once"});
  // A copy's median and the operation's ratio to it.
  auto against = [](const std::vector<double>& seconds,
                    double a) -> std::string {
    // For an operation of 0.3 s and a copy of 0.2 s the cell reads "200 ms (1.50)".
    if (seconds.empty()) return "-";
    const double m = Median(seconds);
    return Milliseconds(m) + " (" + Format("%.2f", a / m) + ")";
  };
  for (const Comparison& c : suite.comparisons) {
    // Tested before the samples, so a stopped comparison counts as missed even if earlier
    // repetitions left times behind.
    if (c.timed_out) {
      rows.push_back({c.id, c.subject.title,
                      Format("> %.0f s", g_run_limit_seconds),
                      c.reference.title, "-", "-", "", "MISSED: stopped"});
      *all_met = false;
      continue;
    }
    if (c.subject_seconds.empty()) {
      rows.push_back({c.id, c.subject.title, "-", c.reference.title, "-", "-",
                      "", "not run"});
      continue;
    }
    const double a = Median(c.subject_seconds), b = Median(c.reference_seconds);
    const double ratio = a / b;
    std::string limit, verdict;
    if (c.limit > 0) {
      limit = "<= " + Format("%.4g", c.limit);
      if (!c.limit_text.empty()) limit += " (" + c.limit_text + ")";
      const bool met = ratio <= c.limit;
      verdict = met ? "met" : "MISSED";
      *all_met = *all_met && met;
    }
    if (c.durable_once_limit > 0 && !c.durable_once_seconds.empty()) {
      if (!limit.empty()) limit += "; ";
      limit += "<= " + Format("%.4g", c.durable_once_limit) + " durable once";
      const bool met =
          a / Median(c.durable_once_seconds) <= c.durable_once_limit;
      // The second limit may fill an empty verdict or turn "met" into "MISSED", but it never lifts
      // a miss of the first limit.
      if (verdict.empty() || verdict == "met") verdict = met ? "met" : "MISSED";
      *all_met = *all_met && met;
    }
    std::string title = c.subject.title;
    if (c.repetitions > 0)
      title += " [median of " + std::to_string(c.subject_seconds.size()) + "]";
    rows.push_back({c.id, title, Milliseconds(a), c.reference.title,
                    Milliseconds(b), Format("%.2f", ratio), limit, verdict,
                    against(c.page_copy_seconds, a),
                    against(c.durable_once_seconds, a)});
  }
  std::string out = heading + Columns(rows);

  // The rows are started afresh so that the memory table gets its own column widths.
  rows.clear();
  rows.push_back(
      {"#", "peak resident memory", "1x", "10x", "grows by", "limit", ""});
  for (const MemoryCheck& m : suite.memory) {
    if (m.timed_out) {
      rows.push_back(
          {m.id, m.title, "-", "-", "-", m.limit_text,
           Format("MISSED: stopped after %.0f s", g_run_limit_seconds)});
      *all_met = false;
      continue;
    }
    if (m.small_kib == 0) {
      rows.push_back({m.id, m.title, "-", "-", "-", m.limit_text, "not run"});
      continue;
    }
    double figure_kib;
    std::string small, large;
    // A second child means the figure is the growth between the two peaks; without one it is the
    // peak above an idle child.
    if (!m.child_large.empty()) {
      figure_kib = static_cast<double>(m.large_kib - m.small_kib);
      small = Mib(static_cast<double>(m.small_kib));
      large = Mib(static_cast<double>(m.large_kib));
    } else {
      // An absolute bound counts what the operation adds to an idle child.
      figure_kib = static_cast<double>(m.small_kib - m.idle_kib);
      small = Mib(static_cast<double>(m.small_kib)) + " (idle " +
              Mib(static_cast<double>(m.idle_kib)) + ")";
      large = "";
    }
    // Growth has to stay strictly below the limit, while an absolute figure may equal it: 204800
    // KiB passes a limit of 209715200 bytes.
    bool met = figure_kib * 1024 < static_cast<double>(m.limit_bytes) ||
               (m.child_large.empty() &&
                figure_kib * 1024 <= static_cast<double>(m.limit_bytes));
    std::string limit =
        m.limit_text + " = " + Mib(static_cast<double>(m.limit_bytes) / 1024);
    // A relative bound replaces both the verdict and the limit text worked out above. With a small
    // peak of 80 MiB and a factor of 1.25, the large one may reach 100 MiB.
    if (m.large_within > 0 && !m.child_large.empty()) {
      met = static_cast<double>(m.large_kib) <=
            m.large_within * static_cast<double>(m.small_kib);
      limit = m.limit_text + " = " +
              Mib(m.large_within * static_cast<double>(m.small_kib));
    }
    *all_met = *all_met && met;
    rows.push_back({m.id, m.title, small, large,
                    (m.child_large.empty() ? "uses " : "") + Mib(figure_kib),
                    limit, met ? "met" : "MISSED"});
  }
  out += "\n" + Columns(rows);
  return out;
}

}  // namespace bench
}  // namespace tovalmere
