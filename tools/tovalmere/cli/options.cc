// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <utility>

#include "codepage/codepage.h"
#include "util/text.h"

namespace tovalmere {

namespace {

std::string CodePageHelp() {
  return "code page of the stored texts: 874 or 1250 to 1258 (default: the "
         "system's "
         "ANSI code page, here " +
         std::to_string(SystemAnsiCodePage()) + ")";
}

}  // namespace

bool ParseStateChoice(const std::string& text, StateChoice* choice) {
  if (text == "auto") {
    choice->automatic = true;
    return true;
  }
  const bool hex =
      text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.empty() || digits.size() > 3 ||
      digits.find_first_not_of(allowed) != std::string::npos) {
    return false;
  }
  const long v = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
  if (v > 255) return false;
  choice->automatic = false;
  choice->value = static_cast<uint8_t>(v);
  return true;
}

bool ParseUin(const std::string& text, int32_t* uin) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 10 || !IsAllDigits(digits))
    return false;
  const long long v = std::strtoll(digits.c_str(), nullptr, 10);
  if (negative ? v > 2147483648LL : v > 4294967295LL) return false;
  *uin = static_cast<int32_t>(static_cast<uint32_t>(negative ? -v : v));
  return true;
}

CLI::Option* AddCheckedOption(
    CLI::App* command, const std::string& name, const std::string& type_name,
    const std::string& help,
    std::function<std::string(const std::string&)> complaint,
    std::function<void(const std::string&)> store) {
  return command->add_option_function<std::string>(name, std::move(store), help)
      ->type_name(type_name)
      ->check(CLI::Validator(
          [complaint](std::string& value) { return complaint(value); }, ""));
}

CLI::Option* AddCodePageOption(CLI::App* command, int* codepage) {
  return AddCheckedOption(
      command, "--codepage", "N", CodePageHelp(),
      [](const std::string& value) -> std::string {
        const int cp = std::atoi(value.c_str());
        if (value.empty() ||
            value.find_first_not_of("0123456789") != std::string::npos ||
            cp == kAnsiCodePage || !IsSupportedCodePage(cp)) {
          return "code page " + value + " is not supported (874, 1250 to 1258)";
        }
        return std::string();
      },
      [codepage](const std::string& value) {
        *codepage = std::atoi(value.c_str());
      });
}

CLI::Option* AddCodePageChoiceOption(CLI::App* command,
                                     CodePageChoice* choice) {
  return AddCheckedOption(
      command, "--codepage", "N|auto",
      CodePageHelp() + "; auto tells it from the texts",
      [](const std::string& value) -> std::string {
        CodePageChoice probe;
        std::string why;
        return ParseCodePageChoice(value, &probe, &why) ? std::string() : why;
      },
      [choice](const std::string& value) {
        std::string why;
        ParseCodePageChoice(value, choice, &why);
      });
}

CLI::Option* AddStateOption(CLI::App* command, StateChoice* state, bool* given,
                            bool accepts_auto) {
  return AddCheckedOption(
      command, "--state", accepts_auto ? "N|auto" : "N",
      std::string("initial scrambling state to read texts with: 0 to 255 "
                  "(0x5A is this library's)") +
          (accepts_auto
               ? ", or auto to find the one under which the texts read best"
               : ""),
      [accepts_auto](const std::string& value) -> std::string {
        StateChoice probe;
        if (ParseStateChoice(value, &probe) &&
            (accepts_auto || !probe.automatic))
          return std::string();
        return accepts_auto ? "a number from 0 to 255 or auto, not " + value
                            : "a number from 0 to 255, not " + value;
      },
      [state, given](const std::string& value) {
        ParseStateChoice(value, state);
        *given = true;
      });
}

CLI::Option* AddUinOption(CLI::App* command, const std::string& name,
                          int32_t* uin, const std::string& help) {
  return AddCheckedOption(
      command, name, "UIN", help,
      [](const std::string& value) -> std::string {
        int32_t probe;
        return ParseUin(value, &probe)
                   ? std::string()
                   : "a number from 0 to 4294967295, not " + value;
      },
      [uin](const std::string& value) { ParseUin(value, uin); });
}

CLI::Option* AddContactOption(CLI::App* command, bool* given,
                              int32_t* contact) {
  return AddCheckedOption(
      command, "--contact", "UIN", "only the history of this contact",
      [](const std::string& value) -> std::string {
        int32_t probe;
        return ParseUin(value, &probe)
                   ? std::string()
                   : "a number from 0 to 4294967295, not " + value;
      },
      [given, contact](const std::string& value) {
        *given = ParseUin(value, contact);
      });
}

}  // namespace tovalmere
