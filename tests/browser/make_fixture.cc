// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Writes the history folder the browser tests export and open:
//   make_fixture FOLDER            the contacts below
//   make_fixture FOLDER --big N    one contact with N messages over five
//                                  years (for the page-load measurement)
//   make_fixture FOLDER --search-cases
//                                  an account per code page of the search
//                                  table (tools/tovalmere/testing/
//                                  search_cases.h) and the table as
//                                  FOLDER/cases.json
// Texts are stored in code page 1251, as a Russian-speaking user's are.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "history/scramble.h"
#include "text/history_text.h"
#include "testing/search_cases.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

constexpr int32_t kOwner = 100200300;
constexpr int kCodePage = 1251;

// 2024-03-01 00:00 as an OLE date.
constexpr double kMarch2024 = 45352.0;

struct Builder {
  std::vector<test::Record> records;
  void Add(int32_t sender, double time, const std::string& utf8,
           int32_t msg_type = 4) {
    std::string bytes;
    size_t lossy = 0;
    if (!TextToCodePage(utf8, kCodePage, &bytes, &lossy)) {
      std::fprintf(stderr, "make_fixture: cannot store %s\n", utf8.c_str());
      std::exit(1);
    }
    if (!bytes.empty()) ScrambleText(&bytes[0], bytes.size(), sender);
    test::Record r;
    r.sender = sender;
    r.time = time;
    r.msg_type = msg_type;
    r.text = bytes;
    records.push_back(r);
  }
  std::string Bytes() const { return test::HistoryBytes(records); }
};

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out.flush()) {
    std::fprintf(stderr, "make_fixture: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

double Minutes(double m) { return m / 1440.0; }

void Small(const std::string& folder) {
  Builder boris;  // Russian, mixed case
  const int32_t b = 333444;
  boris.Add(b, kMarch2024 + 20 + Minutes(20 * 60 + 5), "ПРИВЕТ! Как дела?");
  boris.Add(kOwner, kMarch2024 + 20 + Minutes(20 * 60 + 7),
            "Всё хорошо, спасибо. А у тебя?");
  boris.Add(b, kMarch2024 + 22 + Minutes(11 * 60 + 30),
            "Отлично. Завтра созвонимся?");
  boris.Add(kOwner, kMarch2024 + 23 + Minutes(19 * 60),
            "Созвонимся в пятницу, ладно?");
  Write(folder + "/333444", boris.Bytes());

  Builder anna;  // outside input that looks like markup
  const int32_t a = 111222;
  anna.Add(a, kMarch2024 + Minutes(9 * 60 + 15),
           "Morning! Are we still on for Saturday?");
  anna.Add(kOwner, kMarch2024 + Minutes(9 * 60 + 17),
           "<script>document.title='owned'</script> & <b>bold</b>");
  anna.Add(a, kMarch2024 + Minutes(9 * 60 + 20),
           "\"><img src=x onerror=\"document.title='owned'\">");
  anna.Add(a, kMarch2024 + 1 + Minutes(18 * 60 + 40), "Great, see you there");
  Write(folder + "/111222", anna.Bytes());

  // Damage between two records and a tail cut short.
  Builder chris;
  const int32_t c = 555666;
  chris.Add(c, kMarch2024 - 2 + Minutes(14 * 60), "Did you get the photos?");
  chris.Add(kOwner, kMarch2024 - 2 + Minutes(14 * 60 + 2), "Got them, thanks!");
  std::string bytes = test::RecordBytes(chris.records[0]) +
                      std::string(23, '\x11') +
                      test::RecordBytes(chris.records[1]);
  Builder tail;
  tail.Add(c, kMarch2024 - 1 + Minutes(8 * 60), "This one never arrived whole");
  const std::string last = test::RecordBytes(tail.records[0]);
  bytes += last.substr(0, last.size() - 10);
  Write(folder + "/555666", bytes);

  // A long history: more than one page a year, so months are pages.
  Builder long_one;
  const int32_t d = 900;
  for (int i = 0; i < 12000; ++i) {
    const double t = 44927.0 + i * (730.0 / 12000);  // 2023-01-01 on, two years
    long_one.Add(i % 2 ? kOwner : d, t,
                 "Message number " + std::to_string(i + 1) +
                     (i % 3 ? " about the weather" : " про погоду"));
  }
  Write(folder + "/900", long_one.Bytes());
}

void Big(const std::string& folder, int n) {
  Builder big;
  const int32_t d = 424242;
  const char* texts[] = {
      "ok",
      "See you tomorrow at the usual place?",
      "Привет, как дела? Давно не виделись.",
      "I'll send the documents tonight, they are almost ready, just need one "
      "more look.",
      "Ха-ха, точно!",
      "Did you watch the match yesterday? What a finish that was."};
  for (int i = 0; i < n; ++i) {
    const double t =
        43831.0 + i * (5 * 365.0 / n);  // 2020-01-01 on, five years
    big.Add(i % 2 ? kOwner : d, t,
            texts[i % 6] + std::string(" #") + std::to_string(i + 1));
  }
  Write(folder + "/424242", big.Bytes());
}

}  // namespace
}  // namespace tovalmere

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[2]) == "--search-cases") {
    if (!tovalmere::test::WriteSearchCaseAccounts(argv[1])) return 1;
    tovalmere::Write(std::string(argv[1]) + "/cases.json",
                     tovalmere::test::SearchCasesJson());
    return 0;
  }
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--big")) {
    std::fprintf(stderr,
                 "usage: make_fixture FOLDER [--big N | --search-cases]\n");
    return 2;
  }
  if (argc == 4) {
    tovalmere::Big(argv[1], std::atoi(argv[3]));
  } else {
    tovalmere::Small(argv[1]);
  }
  return 0;
}
