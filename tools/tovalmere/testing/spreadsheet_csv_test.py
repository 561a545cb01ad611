#!/usr/bin/env python3
# Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
# Use of this source code is governed by a BSD-style license that can be
# found in the LICENSE file.
#
# The CSV of `dump` and `export` as Python's csv module reads it: exact
# texts for programs, and with --spreadsheet a byte-order mark, CRLF line
# ends and an apostrophe before a text a spreadsheet would run as a formula.
#
# Usage: spreadsheet_csv_test.py TOVALMERE

import csv
import io
import os
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
CONTACT = "123456"
OWNER = "987654"

# The texts, and whether a spreadsheet needs them guarded.
TEXTS = [
    ("Привет, как дела?", False),
    ("=HYPERLINK(\"http://x\",\"click\")", True),
    ("+7 900 123-45-67", True),
    ("-1", True),
    ("@everyone", True),
    ("\tindented", True),
    ("\rcarriage return first", True),
    ("a \"quoted\" word,\r\nand a second line", False),
    ("2+2=4, not a formula", False),
    ("'already an apostrophe", False),
]

failures = []


def check(what, ok):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(*args):
    done = subprocess.run([TOOL, *args], capture_output=True)
    if done.returncode != 0:
        sys.exit("tovalmere %s failed (%d): %s" %
                 (" ".join(args), done.returncode, done.stderr.decode()))
    return done.stdout


with tempfile.TemporaryDirectory() as tmp:
    account = os.path.join(tmp, "account")
    os.mkdir(account)
    history = os.path.join(account, CONTACT)
    for i, (text, _) in enumerate(TEXTS):
        sender = CONTACT if i % 2 == 0 else OWNER
        run("add", history, "--from", sender, "--time",
            "2024-03-06 10:%02d:00" % i, "--text", text, "--codepage", "1251")

    exact = run("dump", history, "--format", "csv", "--codepage", "1251")
    sheet = run("dump", history, "--format", "csv", "--spreadsheet",
                "--codepage", "1251")
    out = os.path.join(tmp, "out")
    run("export", account, out, "--format", "csv", "--spreadsheet",
        "--codepage", "1251")
    with open(os.path.join(out, CONTACT + ".csv"), "rb") as f:
        exported = f.read()
    check("export --spreadsheet writes what dump --spreadsheet does",
          exported == sheet)

    # For programs: no mark, LF line ends, the texts as they are.
    check("plain csv has no byte-order mark", not exact.startswith(b"\xef\xbb\xbf"))
    rows = list(csv.DictReader(io.StringIO(exact.decode("utf-8"), newline="")))
    check("plain csv has a row per message", len(rows) == len(TEXTS))
    for row, (text, _) in zip(rows, TEXTS):
        check("plain text exact: %r" % text, row["text"] == text)
    outside_quotes = exact.replace(b"\r\nand a second line", b"")
    check("plain csv ends its rows with LF", b"\r\n" not in outside_quotes)

    # For spreadsheets.
    check("spreadsheet csv begins with a byte-order mark",
          sheet.startswith(b"\xef\xbb\xbf"))
    text = sheet.decode("utf-8-sig")
    lines = text.split("\r\n")
    check("every row ends with CRLF", text.endswith("\r\n"))
    check("the header is the plain one",
          lines[0] == exact.decode("utf-8").split("\n")[0])
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    check("spreadsheet csv has a row per message", len(rows) == len(TEXTS))
    for row, (want, guarded) in zip(rows, TEXTS):
        got = row["text"]
        if guarded:
            check("guarded: %r" % want, got == "'" + want)
        else:
            check("unguarded and exact: %r" % want, got == want)
    # The other fields are the same in both forms.
    plain = list(csv.DictReader(io.StringIO(exact.decode("utf-8"), newline="")))
    for a, b in zip(plain, rows):
        a = dict(a, text=None)
        b = dict(b, text=None)
        check("fields other than the text agree: %r" % a, a == b)

if failures:
    sys.exit("%d check(s) failed" % len(failures))
print("ok")
