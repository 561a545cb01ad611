// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.
//
// Writes the seed corpora of the fuzz targets: small histories as the
// library writes them, histories with the kinds of damage the readers must
// pass over, and the edge cases of the rewrite, each wrapped in the input
// layout of its target (described at the top of each <name>_fuzzer.cc).
//
// Usage: make_fuzz_corpus CORPUS_FOLDER   (the repository's fuzz/corpus)
// Existing seeds are overwritten; the other inputs of the corpus (those kept
// from crashes and those the fuzzer found) are left alone.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "history/scramble.h"
#include "testing/jimm_test_util.h"
#include "testing/test_util.h"

namespace tovalmere {
namespace {

using test::HistoryBytes;
using test::Le32;
using test::Record;

// Builds lists of named byte strings in memory and writes each list to its own folder under the
// corpus folder. Rec() and AtTimes() make records, the test helpers turn them into file bytes, and
// Pair(), AddInput() and JimmInput() put in front the fields that a target splits off again.
// main() writes the history list as it stands for read_events and rewrite, and with a contact
// number in front for probe. These layouts must stay in step with the targets: a field added or
// moved on one side shifts the bytes after it, and the seeds no longer show the cases they are
// named for.
constexpr int32_t kContact = 123;
// Must differ from kContact: the probe target checks that an owner it finds is never the number
// the file is named by.
constexpr int32_t kOwner = 777;

struct Seed {
  // Becomes part of the file name, so it must be unique within its list; a second seed of the same
  // name would overwrite the first.
  std::string name;
  std::string bytes;
};

// A record with its text scrambled under its sender, as the library stores it.
Record Rec(int32_t sender, double time, const std::string& plain,
           int32_t type = 4) {
  Record r;
  r.sender = sender;
  r.time = time;
  r.msg_type = type;
  r.text = plain;
  // The sender is the key, so it must be the one stored in the record: the merge target
  // unscrambles each text with the sender it reads back. An empty text is fine, as &r.text[0] then
  // points at the string's terminator and the size is 0.
  ScrambleText(&r.text[0], r.text.size(), sender);
  return r;
}

// Senders alternate, starting with the contact, and the texts count up: {20, 10} gives m0 from 123
// at 20 and m1 from 777 at 10. The differing texts keep records of equal time apart after a
// reorder.
std::vector<Record> AtTimes(const std::vector<double>& times) {
  std::vector<Record> records;
  for (size_t i = 0; i < times.size(); ++i) {
    records.push_back(
        Rec(i % 2 ? kOwner : kContact, times[i], "m" + std::to_string(i)));
  }
  return records;
}

// Times never go back, but two records share 39001.0. The merge and add seeds pick their times
// against these, so a change here can alter what those seeds show.
std::string Ordered() {
  return HistoryBytes(
      {Rec(kContact, 39000.25, "hello"), Rec(kOwner, 39000.26, "hi there"),
       Rec(kContact, 39000.5, ""), Rec(kOwner, 39001.0, "see you"),
       Rec(kContact, 39001.0, "same time"), Rec(kOwner, 39002.75, "bye")});
}

// Files as they lie on disk, named for what they show.
std::vector<Seed> Histories() {
  const double kNan = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  std::string one = HistoryBytes({Rec(kOwner, 39512.5, "ok")});
  std::string ordered = Ordered();
  std::string stray = test::RecordBytes(Rec(kContact, 10, "a")) +
                      "\x01\x02\x03" + test::RecordBytes(Rec(kOwner, 11, "b"));
  // Takes away just the last record's text, "bye", and leaves its head, which still claims three
  // bytes.
  std::string cut = ordered.substr(0, ordered.size() - 3);
  // Each damaged head has the full 37 bytes (4 + 29 + 4) but no text behind it. One claims 40000
  // bytes and the other -5, so both a huge and a negative length are tried, each with a whole
  // record after it that can still be found.
  std::string bad_len = test::RecordBytes(Rec(kContact, 10, "x")) + Le32(-1) +
                        std::string(29, '\0') + Le32(40000) +
                        test::RecordBytes(Rec(kOwner, 12, "y")) + Le32(-1) +
                        std::string(29, '\0') + Le32(-5) +
                        test::RecordBytes(Rec(kContact, 13, "z"));
  // The head claims 500 bytes of text where only the 5 of "short" are left in the file.
  std::string runs_past = test::RecordBytes(Rec(kContact, 10, "x")) + Le32(-1) +
                          std::string(29, '\0') + Le32(500) + "short";
  // In "untimed" the records of type 4 are in order (39000.5, 39000.6), while those of type 6
  // carry times such as 39000.9 ahead of them, so taking every stored time at its word would make
  // the file run backwards. In "order-overflows" the two smallest times already add up to 2.5e308,
  // above the largest double of about 1.8e308.
  return {
      {"empty", ""},
      {"one-event", one},
      {"ordered", ordered},
      {"untimed",
       HistoryBytes({Rec(kContact, 39000.9, "u0", 6),
                     Rec(kContact, 39000.5, "a"), Rec(kOwner, 39000.8, "u1", 6),
                     Rec(kOwner, 39000.7, "u2", 6), Rec(kContact, 39000.6, "b"),
                     Rec(kOwner, 39003.0, "u3", 6)})},
      {"equal-times", HistoryBytes(AtTimes({5, 5, 5, 6, 6}))},
      {"equal-times-wrong-clock",
       HistoryBytes(AtTimes({14, 20, 20, 20, 5, 20, 20, 20}))},
      {"order-20-10", HistoryBytes(AtTimes({20, 10}))},
      {"order-10-20-15-30", HistoryBytes(AtTimes({10, 20, 15, 30}))},
      {"order-10-20-5-30", HistoryBytes(AtTimes({10, 20, 5, 30}))},
      {"order-10-20-30-25", HistoryBytes(AtTimes({10, 20, 30, 25}))},
      {"order-10-20-5-15", HistoryBytes(AtTimes({10, 20, 5, 15}))},
      {"order-reversed", HistoryBytes(AtTimes({9, 8, 7, 6, 5, 4, 3, 2, 1}))},
      {"odd-times",
       HistoryBytes(AtTimes({kNan, 1e300, -kInf, 3, kInf, -1e300, kNan}))},
      // The repair's midpoint overflows to infinity: no rewrite orders it.
      {"order-overflows",
       HistoryBytes(AtTimes({1e308, 1.7e308, 1.5e308, 1.7e308}))},
      {"stray-bytes", stray},
      {"cut-tail", cut},
      {"bad-textlen", bad_len},
      {"text-runs-past-end", runs_past},
      {"long-text", HistoryBytes({Rec(kContact, 1, std::string(2000, 'L')),
                                  Rec(kOwner, 2, std::string(300, 'S'))})},
      {"protected", Le32(-3) + ordered},
      {"not-history", "hello world, no history here"},
      {"two-bytes", "\xff\xff"},
  };
}

// The cast keeps the four bytes: 4294967295 becomes -1, which is written as the same bits.
std::string U32(uint32_t v) { return Le32(static_cast<int32_t>(v)); }

std::string Double(double d) { return test::LeDouble(d); }

// Two files in one input: [u32 split][mode byte][source bytes][target bytes].
std::string Pair(const std::string& source, const std::string& target,
                 uint8_t mode) {
  // The merge target takes split % (size + 1), where size counts source and target bytes together.
  // The source is never longer than that, so its size survives the modulo even with an empty
  // target: 254 source bytes give 254 % 255 = 254.
  return U32(static_cast<uint32_t>(source.size())) +
         std::string(1, static_cast<char>(mode)) + source + target;
}

// [flags][class][u32 sender][f64 time][text length][text][history bytes];
// flags bit 0: the history file exists.
std::string AddInput(bool exists, int32_t sender, double time,
                     const std::string& text, const std::string& history) {
  // The flag is built by count and character because a zero byte in a string literal would end it
  // and vanish from the input. The text length has one byte, so text must stay within 255 bytes.
  return std::string(1, exists ? '\x01' : '\x00') + "\x01" + Le32(sender) +
         Double(time) + std::string(1, static_cast<char>(text.size())) + text +
         history;
}

std::vector<Seed> MergeSeeds() {
  std::string ordered = Ordered();
  // The merge target stores the source as file 555, so the records from 555 are its contact's, and
  // renumbering turns them into 123. "dup" shares its time and sender with the empty message in
  // Ordered() but not its text, so it is a different message.
  std::string later =
      HistoryBytes({Rec(kContact, 39000.5, "dup"), Rec(555, 39001.5, "mine"),
                    Rec(kContact, 39004.0, "new"), Rec(555, 39005.0, "late")});
  std::string untimed =
      HistoryBytes({Rec(kContact, 39000.1, "u", 6), Rec(kOwner, 39000.3, "a"),
                    Rec(kOwner, 39009, "v", 6)});
  std::string out_of_order = HistoryBytes(AtTimes({10, 20, 5, 15}));
  std::string damaged =
      Ordered() + "\x07\x07" + test::RecordBytes(Rec(kContact, 39010, "t"));
  // Runs of one time in both: repeats, the same messages in another order,
  // a message of the owner and others only one side holds.
  std::string runs_a = HistoryBytes(
      {Rec(kContact, 39001.0, "ok"), Rec(kContact, 39001.0, "ok"),
       Rec(kOwner, 39001.0, "see you"), Rec(kContact, 39002.0, "x"),
       Rec(kContact, 39003.0, "a"), Rec(kContact, 39003.0, "b")});
  // Example with renumbering, where these senders stay as they are: "ok" is twice in runs_a, the
  // source, and once here, so a finished merge must hold it at least twice.
  std::string runs_b = HistoryBytes(
      {Rec(kOwner, 39001.0, "see you"), Rec(kContact, 39001.0, "ok"),
       Rec(kContact, 39001.0, "other"), Rec(kContact, 39003.0, "b"),
       Rec(kContact, 39003.0, "a"), Rec(kContact, 39003.0, "c")});
  return {
      {"equal-time-runs", Pair(runs_a, runs_b, 0)},
      {"equal-time-runs-renumber", Pair(runs_a, runs_b, 1)},
      {"overlap", Pair(later, ordered, 0)},
      {"overlap-renumber", Pair(later, ordered, 1)},
      {"same-events", Pair(ordered, ordered, 0)},
      {"source-empty", Pair("", ordered, 0)},
      {"target-empty", Pair(ordered, "", 0)},
      {"untimed-both", Pair(untimed, untimed, 1)},
      {"source-out-of-order", Pair(out_of_order, ordered, 0)},
      {"target-out-of-order", Pair(ordered, out_of_order, 1)},
      {"never-ordered",
       Pair(ordered, HistoryBytes(AtTimes({1e308, 1.7e308, 1.5e308, 1.7e308})),
            1)},
      {"never-ordered-source",
       Pair(HistoryBytes(AtTimes({1e308, 1.7e308, 1.5e308, 1.7e308})), ordered,
            0)},
      {"both-out-of-order",
       Pair(out_of_order, HistoryBytes(AtTimes({3, 2, 1})), 0)},
      {"damaged-target", Pair(later, damaged, 0)},
      {"protected-target", Pair(ordered, Le32(-3) + ordered, 0)},
  };
}

std::vector<Seed> AddSeeds() {
  std::string ordered = Ordered();
  // Against Ordered(), 39100 falls after the last record, 1 before the first, 39001.0 on two of
  // them and 39000.4 between 39000.26 and 39000.5. In "damaged" the first record takes 37 + 5 = 42
  // bytes, so the "zz" at offset 60 splits the head of the second. "new-file" has no history file
  // at all, while "empty-history" has one of zero bytes.
  return {
      {"new-file", AddInput(false, kContact, 39512.5, "first", "")},
      {"append", AddInput(true, kOwner, 39100, "last", ordered)},
      {"prepend", AddInput(true, kContact, 1, "first", ordered)},
      {"equal-time", AddInput(true, kOwner, 39001.0, "same", ordered)},
      {"middle", AddInput(true, kOwner, 39000.4, "mid", ordered)},
      {"untimed", AddInput(true, kOwner, 39000.75, "fit",
                           HistoryBytes({Rec(kContact, 39000.9, "u0", 6),
                                         Rec(kContact, 39000.5, "a"),
                                         Rec(kOwner, 39000.8, "u1", 6)}))},
      {"empty-text", AddInput(true, kOwner, 39000.3, "", ordered)},
      {"damaged",
       AddInput(true, kContact, 39001.1, "x",
                ordered.substr(0, 60) + "zz" + ordered.substr(60, 50))},
      {"protected", AddInput(true, kContact, 5, "x", Le32(-3) + ordered)},
      {"not-history", AddInput(true, kContact, 5, "x", "ab")},
      {"empty-history", AddInput(true, kContact, 5, "x", "")},
  };
}

// [u32 owner][flags][Jimm file bytes]; see jimm_fuzzer.cc for the flags.
std::string JimmInput(uint8_t flags, const std::string& jimm) {
  return Le32(kOwner) + std::string(1, static_cast<char>(flags)) + jimm;
}

std::vector<Seed> JimmSeeds() {
  using test::JimmFileBytes;
  using test::JimmRecord;
  using test::Numbered;
  // Leaves the record number alone; Numbered() or the caller sets it where it matters.
  auto rec = [](uint8_t direction, const std::string& text,
                const std::string& date) {
    JimmRecord r;
    r.direction = direction;
    r.message = text;
    r.date = date;
    return r;
  };
  const std::string kDate = "05.03.2008 14:30:15";
  std::string basic = JimmFileBytes(
      "123",
      Numbered({rec(0, "hello", kDate), rec(1, "hi", "05.03.2008 14:31:00"),
                rec(2, "", "06.03.2008 09:00")}));
  std::string gap = JimmFileBytes("123", {rec(0, "one", kDate)});
  JimmRecord four = rec(0, "four", kDate);
  // Set by hand and appended after the two numbered records, since passing it through Numbered()
  // would close the gap in the numbers.
  four.number = 4;
  std::string missing =
      JimmFileBytes("123", Numbered({rec(0, "a", kDate), rec(1, "b", kDate)})) +
      test::JimmRecordBytes(four);
  // Flag values add up single bits, so some seeds set two at once: 3 is 1 + 2, 24 is 8 + 16 and 36
  // is 32 + 4. The same bytes also appear under different flags, as "basic" does with 0, 4 and 2.
  return {
      {"basic", JimmInput(0, basic)},
      {"old-history", JimmInput(4, basic)},
      {"same-second",
       JimmInput(0, JimmFileBytes(
                        "123", Numbered({rec(0, "a", kDate), rec(1, "b", kDate),
                                         rec(0, "c", kDate)})))},
      {"utf8-cyrillic-1251",
       JimmInput(
           8, JimmFileBytes("123", Numbered({rec(0, "\xd0\x9f\xd1\x80\xd0\xb8",
                                                 kDate)})))},
      {"utf8-thai-874",
       JimmInput(
           16, JimmFileBytes("123", Numbered({rec(1, "\xe0\xb8\x81\xe0\xb8\x82",
                                                  kDate)})))},
      {"utf8-bad",
       JimmInput(
           0, JimmFileBytes("123", Numbered({rec(0, "\xc3(\xe2\x82", kDate),
                                             rec(0, "\xed\xa0\x80", kDate)})))},
      {"long-text",
       JimmInput(24,
                 JimmFileBytes(
                     "123", Numbered({rec(0, std::string(400, 'T'), kDate)})))},
      {"bytes-between-records", JimmInput(0, gap + "junk" + gap.substr(56))},
      {"missing-number", JimmInput(0, missing)},
      {"tool-missing-number", JimmInput(32, missing)},
      {"tool-cyrillic-1252",
       JimmInput(
           32, JimmFileBytes("123", Numbered({rec(0, "\xd0\x9f\xd1\x80\xd0\xb8",
                                                  kDate)})))},
      {"tool-dates",
       JimmInput(36, JimmFileBytes("123",
                                   Numbered({rec(0, "a", "5.3.08 9:05"),
                                             rec(1, "b", "05.03.2008 14:30:15"),
                                             rec(0, "a", "5.3.08 9:05")})))},
      {"tool-bad-date",
       JimmInput(32, JimmFileBytes("123", Numbered({rec(0, "a", "05.03.08"),
                                                    rec(1, "b", kDate)})))},
      {"cut-short", JimmInput(0, basic.substr(0, basic.size() - 15))},
      {"odd-dates",
       JimmInput(
           0, JimmFileBytes("123", Numbered({rec(0, "a", "00.00.0000 00:00"),
                                             rec(1, "b", "99.99.9999 99:99:99"),
                                             rec(0, "c", "1")})))},
      {"signature-only", JimmInput(0, "\x02\x85")},
      {"head-only", JimmInput(0, test::JimmHead("123"))},
      {"no-contact",
       JimmInput(0, JimmFileBytes("456", Numbered({rec(0, "x", kDate)})))},
      {"not-jimm", JimmInput(0, "\x85\x02 not this way round")},
      {"letters-name",
       JimmInput(1, JimmFileBytes("12x", Numbered({rec(0, "x", kDate)})))},
      {"short-name", JimmInput(2, basic)},
      {"long-name",
       JimmInput(3, JimmFileBytes(std::string(144, '9'),
                                  Numbered({rec(1, "x", kDate)})))},
  };
}

// Stops at the first file that fails and leaves those already written in place. Nothing is ever
// deleted, so a renamed seed leaves its old file behind in the corpus.
bool WriteSeeds(const std::string& folder, const std::string& target,
                const std::vector<Seed>& seeds) {
  std::filesystem::path dir = std::filesystem::path(folder) / target;
  std::filesystem::create_directories(dir);
  for (const Seed& s : seeds) {
    // The prefix keeps seeds apart from the other inputs in the same folder.
    std::filesystem::path p = dir / ("seed-" + s.name);
    // Binary mode matters on Windows, where text mode would write each byte 0x0a as two bytes.
    FILE* f = std::fopen(p.string().c_str(), "wb");
    // The order counts: nothing is written through a null handle, and fclose() is checked because
    // buffered bytes may fail to reach the disk only then. An empty seed passes, as 0 bytes
    // written equals its size, and leaves an empty file.
    if (f == nullptr ||
        std::fwrite(s.bytes.data(), 1, s.bytes.size(), f) != s.bytes.size() ||
        std::fclose(f) != 0) {
      std::fprintf(stderr, "cannot write %s\n", p.string().c_str());
      return false;
    }
  }
  std::printf("%s: %zu seeds\n", target.c_str(), seeds.size());
  return true;
}

}  // namespace
}  // namespace tovalmere

int main(int argc, char** argv) {
  using namespace tovalmere;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_corpus CORPUS_FOLDER\n");
    return 2;
  }
  const std::string out = argv[1];
  std::vector<Seed> histories = Histories();
  std::vector<Seed> probe;
  for (const Seed& s : histories) {
    // The probe target names its file by this number, so here the file belongs to the contact who
    // sent the records from 123.
    probe.push_back({s.name, U32(static_cast<uint32_t>(kContact)) + s.bytes});
  }
  // Named 777 instead, so the number that is the owner elsewhere is now the contact and must not
  // be reported as owner.
  probe.push_back({"other-name", U32(kOwner) + Ordered()});
  // The first list that fails ends the chain; later ones are neither built nor written.
  bool ok = WriteSeeds(out, "read_events", histories) &&
            WriteSeeds(out, "rewrite", histories) &&
            WriteSeeds(out, "probe", probe) &&
            WriteSeeds(out, "merge", MergeSeeds()) &&
            WriteSeeds(out, "add_message", AddSeeds()) &&
            WriteSeeds(out, "jimm", JimmSeeds());
  // A failed write gives 1, which a calling script can tell from the 2 of a wrong command line.
  return ok ? 0 : 1;
}
