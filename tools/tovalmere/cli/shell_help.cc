// Copyright (c) 2026 The Tovalmere Authors. All rights reserved.
// Use of this source code is governed by a BSD-style license that can be
// found in the LICENSE file.

#include "cli/shell_help.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

namespace tovalmere {

namespace {

// One option of a command, as the scripts need it.
struct OptionInfo {
  std::vector<std::string> names;  // "--codepage", "-h"
  bool takes_value = false;
  std::string value_name;            // "N|auto", "FILE"
  std::vector<std::string> choices;  // the values it takes, where listed
  std::string help;
  bool files() const {
    return value_name == "FILE" || value_name == "FOLDER" ||
           value_name == "PATH";
  }
};

struct CommandInfo {
  std::string name;
  std::string brief;
  std::vector<std::string> details;  // paragraphs, exit statuses left out
  std::vector<std::string> positionals;
  std::vector<OptionInfo> options;
};

// Folds text wrapped for the terminal back into paragraphs.
std::vector<std::string> Paragraphs(const std::string& text) {
  std::vector<std::string> paragraphs;
  std::string current;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.empty()) {
      if (!current.empty()) paragraphs.push_back(current);
      current.clear();
    } else {
      current += (current.empty() ? "" : " ") + line;
    }
    at = end + 1;
  }
  if (!current.empty()) paragraphs.push_back(current);
  return paragraphs;
}

// Only names of letters, digits and '-' reach the scripts unquoted.
bool PlainWord(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

OptionInfo InfoOf(const CLI::Option& option) {
  OptionInfo info;
  for (const std::string& s : option.get_snames()) info.names.push_back("-" + s);
  for (const std::string& l : option.get_lnames())
    info.names.push_back("--" + l);
  info.takes_value = option.get_items_expected_max() > 0;
  // The files are written once for every machine: not "here 1252".
  info.help = option.get_description();
  const size_t here = info.help.find(", here ");
  if (here != std::string::npos) {
    size_t end = here + 7;
    while (end < info.help.size() && info.help[end] >= '0' &&
           info.help[end] <= '9')
      ++end;
    if (end > here + 7) info.help.erase(here, end - here);
  }
  // "FORMAT:{text,json}": the name, then what the checks say.
  const std::string type = option.get_type_name();
  const size_t colon = type.find(':');
  info.value_name = type.substr(0, colon);
  if (colon != std::string::npos && type.size() > colon + 2 &&
      type[colon + 1] == '{' && type.back() == '}') {
    const std::string list = type.substr(colon + 2, type.size() - colon - 3);
    size_t at = 0;
    while (at <= list.size()) {
      size_t end = list.find(',', at);
      if (end == std::string::npos) end = list.size();
      const std::string choice = list.substr(at, end - at);
      if (PlainWord(choice)) info.choices.push_back(choice);
      at = end + 1;
    }
  }
  return info;
}

std::vector<CommandInfo> Commands(const CLI::App& tool) {
  std::vector<CommandInfo> commands;
  for (const CLI::App* sub : tool.get_subcommands({})) {
    if (sub->get_group().empty() || !PlainWord(sub->get_name())) continue;
    CommandInfo c;
    c.name = sub->get_name();
    c.brief = sub->get_description();
    for (const std::string& p : Paragraphs(sub->get_footer())) {
      if (p.compare(0, 11, "Exit status") != 0) c.details.push_back(p);
    }
    for (const CLI::Option* option : sub->get_options({})) {
      if (option->get_positional() && !option->nonpositional()) {
        c.positionals.push_back(option->get_name(true));
        continue;
      }
      OptionInfo info = InfoOf(*option);
      std::vector<std::string> names;
      for (const std::string& n : info.names)
        if (PlainWord(n)) names.push_back(n);
      info.names = names;
      if (!info.names.empty()) c.options.push_back(info);
    }
    commands.push_back(c);
  }
  return commands;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// A help text inside single quotes of a zsh or fish script; zsh's specs
// take no brackets in it.
std::string Quoted(const std::string& text, bool fish) {
  std::string out;
  for (char c : text) {
    if (c == '\'') {
      out += fish ? "\\'" : "'\\''";
    } else if (c == '\\' && fish) {
      out += "\\\\";
    } else if (c == '[' && !fish) {
      out += '(';
    } else if (c == ']' && !fish) {
      out += ')';
    } else if (c == '\n' || c == '\t') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::string Bash(const CLI::App& tool) {
  const std::vector<CommandInfo> commands = Commands(tool);
  std::vector<std::string> names;
  for (const CommandInfo& c : commands) names.push_back(c.name);
  std::string s =
      "# bash completion for tovalmere (written by `tovalmere completions "
      "bash`)\n"
      "_tovalmere() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local command='' i\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case ${COMP_WORDS[i]} in\n"
      "      -*) ;;\n"
      "      *) command=${COMP_WORDS[i]}; break ;;\n"
      "    esac\n"
      "  done\n"
      "  local options='' files='' values=''\n"
      "  case $command in\n"
      "    '')\n"
      "      COMPREPLY=($(compgen -W '" +
      Join(names) +
      " --help --version' -- \"$cur\"))\n"
      "      return ;;\n";
  std::string choices;
  for (const CommandInfo& c : commands) {
    std::vector<std::string> all, files, values;
    for (const OptionInfo& o : c.options) {
      for (const std::string& n : o.names) {
        all.push_back(n);
        if (!o.takes_value) continue;
        (o.files() ? files : values).push_back(n);
        if (!o.choices.empty()) {
          choices += "    '" + c.name + " " + n + "') COMPREPLY=($(compgen -W '" +
                     Join(o.choices) + "' -- \"$cur\")); return ;;\n";
        }
      }
    }
    s += "    " + c.name + ")\n      options='" + Join(all) + "'\n      files='" +
         Join(files) + "'\n      values='" + Join(values) + "' ;;\n";
  }
  s += "    *) return ;;\n"
       "  esac\n"
       "  case \"$command $prev\" in\n" +
       choices +
       "  esac\n"
       "  if [[ \" $values \" == *\" $prev \"* ]]; then\n"
       "    COMPREPLY=()\n"
       "  elif [[ \" $files \" == *\" $prev \"* || $cur != -* ]]; then\n"
       "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
       "  else\n"
       "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
       "  fi\n"
       "}\n"
       // tovalmere.exe as typed in Git Bash.
       "complete -o filenames -o bashdefault -F _tovalmere tovalmere "
       "tovalmere.exe\n";
  return s;
}

std::string Zsh(const CLI::App& tool) {
  const std::vector<CommandInfo> commands = Commands(tool);
  std::string s =
      "#compdef tovalmere\n"
      "# zsh completion for tovalmere (written by `tovalmere completions "
      "zsh`)\n"
      "_tovalmere() {\n"
      "  local -a commands\n"
      "  commands=(\n";
  for (const CommandInfo& c : commands)
    s += "    '" + c.name + ":" + Quoted(c.brief, false) + "'\n";
  s += "  )\n"
       "  if (( CURRENT == 2 )); then\n"
       "    _describe -t commands 'tovalmere command' commands\n"
       "    return\n"
       "  fi\n"
       "  local command=${words[2]}\n"
       "  shift words\n"
       "  (( CURRENT -= 1 ))\n"
       "  case $command in\n";
  for (const CommandInfo& c : commands) {
    s += "    " + c.name + ")\n      _arguments -s \\\n";
    for (const OptionInfo& o : c.options) {
      for (const std::string& n : o.names) {
        s += "        '" + n + "[" + Quoted(o.help, false) + "]";
        if (o.takes_value) {
          s += ":" + Quoted(o.value_name.empty() ? "value" : o.value_name, false) +
               ":";
          if (!o.choices.empty()) {
            s += "(" + Join(o.choices) + ")";
          } else if (o.files()) {
            s += "_files";
          } else {
            s += " ";
          }
        }
        s += "' \\\n";
      }
    }
    s += "        '*:file:_files' ;;\n";
  }
  s += "  esac\n"
       "}\n"
       "_tovalmere \"$@\"\n";
  return s;
}

std::string Fish(const CLI::App& tool) {
  const std::vector<CommandInfo> commands = Commands(tool);
  std::string s =
      "# fish completion for tovalmere (written by `tovalmere completions "
      "fish`)\n"
      "complete -c tovalmere -f\n"
      "complete -c tovalmere -n __fish_use_subcommand -l help -d 'show help'\n"
      "complete -c tovalmere -n __fish_use_subcommand -l version -d 'show "
      "the version'\n";
  for (const CommandInfo& c : commands) {
    s += "complete -c tovalmere -n __fish_use_subcommand -a " + c.name +
         " -d '" + Quoted(c.brief, true) + "'\n";
  }
  for (const CommandInfo& c : commands) {
    const std::string when =
        "complete -c tovalmere -n '__fish_seen_subcommand_from " + c.name +
        "'";
    if (!c.positionals.empty()) s += when + " -F\n";
    for (const OptionInfo& o : c.options) {
      std::string line = when;
      for (const std::string& n : o.names)
        line += n.compare(0, 2, "--") == 0 ? " -l " + n.substr(2)
                                           : " -s " + n.substr(1);
      if (o.takes_value) {
        if (!o.choices.empty()) {
          line += " -x -a '" + Join(o.choices) + "'";
        } else {
          line += o.files() ? " -r -F" : " -x";
        }
      }
      s += line + " -d '" + Quoted(o.help, true) + "'\n";
    }
  }
  return s;
}

// Text for roff: backslashes and a leading dot or quote disarmed, what is
// not ASCII named by its code point.
std::string Roff(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // One UTF-8 sequence.
      int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      uint32_t cp = c & (0x3F >> extra);
      for (; extra > 0 && i + 1 < text.size(); --extra)
        cp = (cp << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
      char name[16];
      std::snprintf(name, sizeof name, "\\[u%04X]", cp);
      out += name;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// A description as the NAME line takes it: lower case first, no stop.
std::string Sentence(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] += 'a' - 'A';
  return text;
}

}  // namespace

std::string CompletionScript(const CLI::App& tool, const std::string& shell) {
  if (shell == "bash") return Bash(tool);
  if (shell == "zsh") return Zsh(tool);
  if (shell == "fish") return Fish(tool);
  return std::string();
}

std::string ManualPage(const CLI::App& tool, const std::string& version) {
  std::string s = ".TH TOVALMERE 1 \"\" \"tovalmere " + Roff(version) +
                  "\" \"User Commands\"\n"
                  ".SH NAME\n"
                  "tovalmere \\- " + Roff(Sentence(tool.get_description())) +
                  "\n"
                  ".SH SYNOPSIS\n"
                  ".B tovalmere\n"
                  ".I command\n"
                  ".RI [ options ]\n"
                  ".RI [ arguments ]\n"
                  ".br\n"
                  ".B tovalmere\n"
                  ".I command\n"
                  ".B \\-\\-help\n"
                  ".br\n"
                  ".B tovalmere \\-\\-version\n"
                  ".SH DESCRIPTION\n"
                  "Results go to standard output, messages to standard "
                  "error.\n"
                  "Every command tells its options with \\fB\\-\\-help\\fR.\n"
                  ".SH COMMANDS\n";
  for (const CommandInfo& c : Commands(tool)) {
    s += ".SS \"" + c.name;
    for (const std::string& p : c.positionals) s += " " + Roff(p);
    s += "\"\n" + Roff(c.brief) + ".\n";
    for (const std::string& p : c.details) s += ".PP\n" + Roff(p) + "\n";
    for (const OptionInfo& o : c.options) {
      s += ".TP\n";
      std::string names;
      for (const std::string& n : o.names)
        names += (names.empty() ? "" : ", ") + std::string("\\fB") + Roff(n) +
                 "\\fR";
      if (o.takes_value && !o.value_name.empty())
        names += " \\fI" + Roff(o.value_name) + "\\fR";
      s += names + "\n" + Roff(o.help) + "\n";
    }
  }
  // The help's notes without their "Exit status...: ".
  auto statuses = [](const std::string& note) {
    const size_t colon = note.find(": ");
    return colon == std::string::npos ? note : note.substr(colon + 2);
  };
  s += ".SH EXIT STATUS\n" + Roff(statuses(kExitStatusHelp)) +
       "\n.PP\nsearch, as grep: " + Roff(statuses(kSearchExitStatusHelp)) +
       "\n";
  return s;
}

CommandRun AddCompletionsCommand(CLI::App* command, const CLI::App* tool) {
  command->description("print the completion script of a shell");
  auto shell = std::make_shared<std::string>();
  command->add_option("SHELL", *shell, "bash, zsh or fish")
      ->required()
      ->check(CLI::IsMember({"bash", "zsh", "fish"}));
  return [shell, tool](FileSystem*, Console* console) {
    *console->out << CompletionScript(*tool, *shell);
    return kExitOk;
  };
}

CommandRun AddManCommand(CLI::App* command, const CLI::App* tool) {
  command->description("print the manual page (roff)");
  return [tool](FileSystem*, Console* console) {
    *console->out << ManualPage(*tool, TOVALMERE_VERSION);
    return kExitOk;
  };
}

}  // namespace tovalmere
